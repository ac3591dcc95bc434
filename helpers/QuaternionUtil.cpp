/*
 * Smooths a rotation by damping its four components separately, scaling the result back to unit
 * length and removing from the velocity the part that points off the sphere. The caller has to
 * pass the same deriv to successive steps, as no other state is kept between them.
 */
#include "helpers/QuaternionUtil.h"

#include "engine/core/Time.h"

namespace helpers {

using engine::Quaternion;

Quaternion QuaternionUtil::SmoothDamp(const Quaternion& rot, const Quaternion& target, Quaternion& deriv,
                                      float time) {
    return SmoothDamp(rot, target, deriv, time, engine::Time::DeltaTime());
}

Quaternion QuaternionUtil::SmoothDamp(const Quaternion& rot, const Quaternion& targetIn, Quaternion& deriv,
                                      float time, float deltaTime) {
    // deriv is left untouched, so motion resumes with the same velocity after a pause.
    if (deltaTime < engine::Mathf::kEpsilon) {
        return rot;
    }
    const float dot = rot.x * targetIn.x + rot.y * targetIn.y + rot.z * targetIn.z + rot.w * targetIn.w;
    // q and -q are the same rotation, so negating turns a dot of -0.9 into 0.9 and shortens the
    // path.
    const Quaternion target =
        dot > 0.f ? targetIn : Quaternion(-targetIn.w, -targetIn.x, -targetIn.y, -targetIn.z);
    engine::Vector4 r(engine::Mathf::SmoothDamp(rot.x, target.x, deriv.x, time, deltaTime),
                      engine::Mathf::SmoothDamp(rot.y, target.y, deriv.y, time, deltaTime),
                      engine::Mathf::SmoothDamp(rot.z, target.z, deriv.z, time, deltaTime),
                      engine::Mathf::SmoothDamp(rot.w, target.w, deriv.w, time, deltaTime));
    const float length = glm::length(r);
    r = length > 1e-5f ? r / length : engine::Vector4(0.f);
    const engine::Vector4 d(deriv.x, deriv.y, deriv.z, deriv.w);
    const float rr = glm::dot(r, r);
    const engine::Vector4 tangent = rr > 0.f ? d - r * (glm::dot(d, r) / rr) : d;
    deriv = Quaternion(tangent.w, tangent.x, tangent.y, tangent.z);
    return Quaternion(r.w, r.x, r.y, r.z);
}

} // namespace helpers
