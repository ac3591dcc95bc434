// CharacterJoint: registration and limits (the cone-twist constraint is built by the PhysicsWorld).
#include "engine/physics/CharacterJoint.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& t) {
    t.Field("m_axis", &CharacterJoint::m_axis)
        .Field("m_swingAxis", &CharacterJoint::m_swingAxis)
        .Field("m_lowTwistLimit", &CharacterJoint::m_lowTwistLimit)
        .Field("m_highTwistLimit", &CharacterJoint::m_highTwistLimit)
        .Field("m_swing1Limit", &CharacterJoint::m_swing1Limit)
        .Field("m_swing2Limit", &CharacterJoint::m_swing2Limit);
}

void CharacterJoint::SetAxis(const Vector3& axis) {
    // Stored as given: the axis is not normalised here, nor made perpendicular to m_swingAxis.
    m_axis = axis;
    MarkChanged();
}

void CharacterJoint::SetSwingAxis(const Vector3& swingAxis) {
    m_swingAxis = swingAxis;
    MarkChanged();
}

void CharacterJoint::SetTwistLimits(float low, float high) {
    // Both ends are stored before the single MarkChanged(), so the change is reported once, with
    // the new pair complete. They are not swapped or clamped, so the lower limit must be passed
    // first.
    m_lowTwistLimit = low;
    m_highTwistLimit = high;
    MarkChanged();
}

void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    // As with the twist limits, one MarkChanged() covers both values.
    m_swing1Limit = swing1;
    m_swing2Limit = swing2;
    MarkChanged();
}

} // namespace engine
