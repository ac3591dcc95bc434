// SpringJoint: a spring between the anchor and the connected anchor that acts only while their
// distance is outside [m_minDistance, m_maxDistance]: it pulls them together beyond the maximum and
// pushes them apart below the minimum, with force m_spring × excess + m_damper × closing speed.
// Solved implicitly, so stiff springs (ropes) stay stable; a load of mass m hanging under gravity g
// settles m g / m_spring below the maximum distance.
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class SpringJoint final : public Joint {
    ENGINE_COMPONENT(SpringJoint, Joint)
public:
    static void Reflect(TypeBuilder<SpringJoint>& t);

    /// Newtons per world unit.
    float Spring() const { return m_spring; }
    void SetSpring(float spring) { m_spring = spring; }
    /// Newton seconds per world unit.
    float Damper() const { return m_damper; }
    void SetDamper(float damper) { m_damper = damper; }
    float MinDistance() const { return m_minDistance; }
    void SetMinDistance(float distance) { m_minDistance = distance; }
    float MaxDistance() const { return m_maxDistance; }
    void SetMaxDistance(float distance) { m_maxDistance = distance; }
    /// Distance changes smaller than this inside the band do not wake resting bodies.
    float Tolerance() const { return m_tolerance; }
    void SetTolerance(float tolerance) { m_tolerance = tolerance; }

private:
    friend class PhysicsWorld;
    float m_spring = 10.f;
    float m_damper = 0.2f;
    float m_minDistance = 0.f;
    float m_maxDistance = 0.f;
    float m_tolerance = 0.025f;
};

} // namespace engine
