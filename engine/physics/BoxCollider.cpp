// BoxCollider: shape description and registration.
#include "engine/physics/BoxCollider.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Field("m_size", &BoxCollider::m_size);
}

void BoxCollider::SetSize(const Vector3& size) {
    m_size = size;
    // Reported after the store, so a shape described from here on has the new size.
    MarkShapeChanged();
}

void BoxCollider::DescribeShape(ColliderShape& shape) const {
    shape.kind = ColliderShape::Kind::Box;
    // The size goes out as stored; the object's scale is not applied here.
    shape.size = m_size;
}

} // namespace engine
