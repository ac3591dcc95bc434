// CapsuleCollider: shape description and registration.
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    // The fields are bound directly to the members, so a value set through them does not pass the
    // range check in SetDirection().
    t.Field("m_radius", &CapsuleCollider::m_radius)
        .Field("m_height", &CapsuleCollider::m_height)
        .Field("m_direction", &CapsuleCollider::m_direction);
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = radius;
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = height;
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    // A bad axis is logged and dropped: SetDirection(3) leaves the previous direction in place and
    // does not mark the shape as changed.
    if (direction < 0 || direction > 2) {
        Debug::LogError("CapsuleCollider on '" + GetGameObject().Name() +
                        "': direction must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(direction));
        return;
    }
    m_direction = direction;
    MarkShapeChanged();
}

void CapsuleCollider::DescribeShape(ColliderShape& shape) const {
    shape.kind = ColliderShape::Kind::Capsule;
    // Radius and height go out as stored, without the object's scale.
    shape.radius = m_radius;
    shape.height = m_height;
    // Content may hold any number; the shape builders clamp it to an axis.
    shape.direction = m_direction;
}

} // namespace engine
