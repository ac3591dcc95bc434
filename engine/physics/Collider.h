// Collider: the base of the collision shapes (box, sphere, capsule, convex mesh). A collider belongs
// to the nearest Rigidbody on its own object or an ancestor, or is static when there is none. A
// trigger collider reports overlaps instead of colliding. Its shape scales with its object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class Mesh;
class Rigidbody;
template <class T> class TypeBuilder;

namespace detail {
struct ColliderRecord;
} // namespace detail

/// The shape of a collider in its object's local space, before the object's scale.
struct ColliderShape {
    enum class Kind : int32_t { Box, Sphere, Capsule, ConvexMesh };
    Kind kind = Kind::Box;
    Vector3 center{0.f};
    Vector3 size{1.f};          ///< box
    float radius = 0.5f;        ///< sphere, capsule
    float height = 2.f;         ///< capsule, end to end
    int direction = 1;          ///< capsule axis: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr; ///< convex mesh; its vertices span the hull
};

class Collider : public Behaviour {
    ENGINE_COMPONENT(Collider, Behaviour)
public:
    static void Reflect(TypeBuilder<Collider>& t);
    ~Collider() override;

    bool IsTrigger() const { return m_isTrigger; }
    /// True while the collider takes part in the simulation.
    bool IsInWorld() const { return m_record != nullptr; }
    void SetIsTrigger(bool trigger);
    /// Offset of the shape in the object's local space.
    const Vector3& Center() const { return m_center; }
    void SetCenter(const Vector3& center);

    /// The body this collider belongs to, or null when it is static.
    Rigidbody* AttachedRigidbody() const;
    /// World-space box around the shape.
    Bounds GetBounds() const;
    /// The shape as the collider currently describes it.
    ColliderShape GetShape() const;
    /// Appends the outline of the shape in world space.
    void AppendDebugLines(DebugLineList& lines, const Color& color) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    /// Fills the kind and dimensions of the shape (center is filled by the base).
    virtual void DescribeShape(ColliderShape& shape) const = 0;
    /// Call after any change of the shape's dimensions; the world rebuilds it before the next step.
    void MarkShapeChanged();

private:
    friend class PhysicsWorld;

    bool m_isTrigger = false;
    Vector3 m_center{0.f};
    detail::ColliderRecord* m_record = nullptr;
};

} // namespace engine
