// CharacterJoint: the joint of a ragdoll limb, a ball joint at the anchor whose twist about m_axis
// stays within [m_lowTwistLimit, m_highTwistLimit] and whose swing stays within m_swing1Limit about
// m_swingAxis and m_swing2Limit about the third axis (degrees, measured from the pose in which the
// joint connected).
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class CharacterJoint final : public Joint {
    ENGINE_COMPONENT(CharacterJoint, Joint)
public:
    static void Reflect(TypeBuilder<CharacterJoint>& t);

    /// Twist axis in the local space of the joint's object.
    const Vector3& Axis() const { return m_axis; }
    void SetAxis(const Vector3& axis);
    const Vector3& SwingAxis() const { return m_swingAxis; }
    void SetSwingAxis(const Vector3& swingAxis);
    float LowTwistLimit() const { return m_lowTwistLimit; }
    float HighTwistLimit() const { return m_highTwistLimit; }
    void SetTwistLimits(float low, float high);
    float Swing1Limit() const { return m_swing1Limit; }
    float Swing2Limit() const { return m_swing2Limit; }
    void SetSwingLimits(float swing1, float swing2);

private:
    friend class PhysicsWorld;
    Vector3 m_axis{1.f, 0.f, 0.f};
    Vector3 m_swingAxis{0.f, 1.f, 0.f};
    float m_lowTwistLimit = -20.f;
    float m_highTwistLimit = 70.f;
    float m_swing1Limit = 40.f;
    float m_swing2Limit = 40.f;
};

} // namespace engine
