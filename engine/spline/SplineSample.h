// One sample of a track: where it is, which way it runs, its up vector and roll, and where the
// sample lies within its curve. All in world coordinates.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct SplineSample {
    Vector3 location{0.f};
    /// Unit direction of travel (from the track's start towards its end).
    Vector3 tangent{0.f};
    Vector3 up{0.f};
    Vector2 scale{0.f};
    /// Degrees about the tangent.
    float roll = 0.f;
    /// Arc length from the start of the sample's own curve.
    float distanceInCurve = 0.f;
    /// Curve parameter in [0, 1].
    float timeInCurve = 0.f;

    /// Forward along the tangent; up is the up vector turned by the roll about the tangent and
    /// made perpendicular to it.
    Quaternion Rotation() const;
};

} // namespace engine
