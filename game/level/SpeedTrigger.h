// SpeedTrigger: a volume that changes the speed, the animation state and the input of a runner
// entering it.
// It reacts to colliders entering its volume during the physics step, whatever the level's state;
// a runner is found by its Mover on the entering collider's own object.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/runner/MoverTypes.h"

namespace engine {
class Collider;
} // namespace engine

namespace game {

enum class SpeedTriggerInputState : int32_t { None = 0, Enable = 1, Disable = 2 };
ENGINE_ENUM_NAMES(SpeedTriggerInputState, {{0, "None"}, {1, "Enable"}, {2, "Disable"}})

class SpeedTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(SpeedTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SpeedTrigger>& t);
    bool m_OverrideSpeed = true;
    float m_speed = 10.f;
    bool m_changeAnimationState = false;
    AnimState m_animState = AnimState::Walking;
    SpeedTriggerInputState m_inputState = SpeedTriggerInputState::None;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
