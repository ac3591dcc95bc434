// SphereCollider: shape description and registration.
#include "engine/physics/SphereCollider.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

// Holds the sphere's radius as a reflected field and copies it, unscaled, into the shape
// description on request.
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Field("m_radius", &SphereCollider::m_radius);
}

void SphereCollider::SetRadius(float radius) {
    m_radius = radius;
    // Called after the new radius is stored, even when the value is unchanged.
    MarkShapeChanged();
}

void SphereCollider::DescribeShape(ColliderShape& shape) const {
    shape.kind = ColliderShape::Kind::Sphere;
    shape.radius = m_radius;
}

} // namespace engine
