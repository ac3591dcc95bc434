// SpringJoint: registration (the spring itself is applied by the PhysicsWorld before each step).
#include "engine/physics/SpringJoint.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

void SpringJoint::Reflect(TypeBuilder<SpringJoint>& t) {
    t.Field("m_spring", &SpringJoint::m_spring)
        .Field("m_damper", &SpringJoint::m_damper)
        .Field("m_minDistance", &SpringJoint::m_minDistance)
        .Field("m_maxDistance", &SpringJoint::m_maxDistance)
        .Field("m_tolerance", &SpringJoint::m_tolerance);
}

} // namespace engine
