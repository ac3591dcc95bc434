// Critically damped smoothing of a rotation, component by component on the unit sphere.
#pragma once

#include "engine/core/Math.h"

namespace helpers {

class QuaternionUtil {
public:
    /// One smoothing step of rot towards target over the frame's scaled delta time, with deriv
    /// (a quaternion used as a 4-vector) as the caller's velocity state. Takes the short way: a
    /// target on the far side of the sphere is negated first. With no time passing rot is returned.
    static engine::Quaternion SmoothDamp(const engine::Quaternion& rot, const engine::Quaternion& target,
                                         engine::Quaternion& deriv, float time);
    /// The same with an explicit delta time.
    static engine::Quaternion SmoothDamp(const engine::Quaternion& rot, const engine::Quaternion& target,
                                         engine::Quaternion& deriv, float time, float deltaTime);
};

} // namespace helpers
