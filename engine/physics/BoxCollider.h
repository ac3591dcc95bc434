// BoxCollider: an oriented box of m_size around m_center, in its object's local space.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)
public:
    static void Reflect(TypeBuilder<BoxCollider>& t);

    /// Edge lengths before the object's scale.
    const Vector3& Size() const { return m_size; }
    void SetSize(const Vector3& size);

protected:
    void DescribeShape(ColliderShape& shape) const override;

private:
    Vector3 m_size{1.f};
};

} // namespace engine
