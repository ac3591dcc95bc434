// CapsuleCollider: a capsule m_height long (end to end) and m_radius thick around m_center, along the
// local axis m_direction (0 x, 1 y, 2 z).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
    ENGINE_COMPONENT(CapsuleCollider, Collider)
public:
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    float Height() const { return m_height; }
    void SetHeight(float height);
    int Direction() const { return m_direction; }
    void SetDirection(int direction);

protected:
    void DescribeShape(ColliderShape& shape) const override;

private:
    float m_radius = 0.5f;
    float m_height = 2.f;
    int32_t m_direction = 1;
};

} // namespace engine
