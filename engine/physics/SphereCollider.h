// SphereCollider: a sphere of m_radius around m_center; under non-uniform scale it takes the largest
// scale factor.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
    ENGINE_COMPONENT(SphereCollider, Collider)
public:
    static void Reflect(TypeBuilder<SphereCollider>& t);

    float Radius() const { return m_radius; }
    void SetRadius(float radius);

protected:
    void DescribeShape(ColliderShape& shape) const override;

private:
    float m_radius = 0.5f;
};

} // namespace engine
