// CourseProgress: how far along a level's course a point is, for the HUD's progress bar and the
// runners' places: 0 at the start checkpoint, 1 at the finish, measured along the straight line
// between them on the ground plane (courses run from start to finish; bends and side steps do not
// count). Bind it to a level once; reading it is a projection.
#pragma once

#include "engine/core/Math.h"

namespace game {

class LevelManager;

class CourseProgress {
public:
    /// Finds the level's start checkpoint and its finish. False (and Of answers 0) when the level
    /// has either missing, or they stand at the same place.
    bool Bind(const LevelManager* level);
    bool IsBound() const { return m_bound; }
    /// The fraction of the course behind position, clamped to [0, 1].
    float Of(const engine::Vector3& position) const;

private:
    engine::Vector3 m_start{0.f};
    /// Start to finish on the ground plane, over its squared length.
    engine::Vector3 m_scaledDirection{0.f};
    bool m_bound = false;
};

} // namespace game
