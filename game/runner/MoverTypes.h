// The runner's movement states and animation states (the "anim_state" values of its character).
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace game {

enum class MovementState : int32_t {
    Static = 0,         ///< not moved by the runner at all (a dead runner in ragdoll)
    FreeMovement = 1,   ///< a dynamic physics body, pushed by forces in the physics step
    SplineMovement = 2, ///< on a track; the follower moves it
    LerpToSpline = 3,   ///< blending towards a point of another track; main body kinematic
    Attached = 4,       ///< hanging from an attachment point; main body kinematic
};
ENGINE_ENUM_NAMES(
    MovementState,
    {{0, "Static"}, {1, "FreeMovement"}, {2, "SplineMovement"}, {3, "LerpToSpline"}, {4, "Attached"}})

enum class AnimState : int32_t {
    JumpToHang = -4,
    Detaching = -3,
    Dancing = -2,
    Rolling = -1,
    Walking = 0,
    Hanging = 1,
    Shimmy = 2,
    Sliding = 3,
    Sprinting = 4,
    WalkAndCrouch = 5,
    Jumping = 6,
};
ENGINE_ENUM_NAMES(AnimState, {{-4, "JumpToHang"},
                              {-3, "Detaching"},
                              {-2, "Dancing"},
                              {-1, "Rolling"},
                              {0, "Walking"},
                              {1, "Hanging"},
                              {2, "Shimmy"},
                              {3, "Sliding"},
                              {4, "Sprinting"},
                              {5, "WalkAndCrouch"},
                              {6, "Jumping"}})

} // namespace game
