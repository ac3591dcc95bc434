// Ray: an origin and a unit direction in world space, as cameras cast them through screen points.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f}; ///< unit length

    Ray() = default;
    /// The direction is normalised.
    Ray(const Vector3& from, const Vector3& towards) : origin(from), direction(Vec3::Normalized(towards)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
