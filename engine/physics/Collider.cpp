// Collider: joining and leaving the world, its world bounds and its debug outline, computed from
// the shape description and the object's transform (no simulation needed).
#include "engine/physics/Collider.h"

#include "PhysicsInternal.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A full circle is drawn as 16 chords of 22.5 degrees each; the half circles of a capsule's caps
// pass half this number to keep the same step.
constexpr int kCircleSegments = 16;
constexpr float kTwoPi = 6.2831853f;

/// A sphere's radius in world units: the largest axis of the scale stretches it.
float SphereRadius(const ColliderShape& s, const Vector3& scale) {
    // Mirrored objects have negative scale components, so only magnitudes count: radius 0.5 under
    // scale (1, -3, 2) gives 1.5.
    const Vector3 a = glm::abs(scale);
    return std::fabs(s.radius) * std::max({a.x, a.y, a.z});
}

/// Half-length of a capsule's straight part and its radius, in world units.
void CapsuleExtent(const ColliderShape& s, const Vector3& scale, float& halfSegment, float& radius) {
    const Vector3 a = glm::abs(scale);
    // The value is used as a vector index below, so a direction outside 0 to 2 is pulled to the
    // nearest axis.
    const int axis = std::clamp(s.direction, 0, 2);
    // The modulo picks the two axes across the capsule: for direction 1 these are 2 and 0, and the
    // larger of their scales widens the radius.
    radius = std::fabs(s.radius) * std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    // The height includes both caps, so the radius comes off each half: height 2 and radius 0.5 at
    // scale 1 leave 0.5. A capsule shorter than its diameter stops at 0 and becomes a sphere.
    halfSegment = std::max(std::fabs(s.height) * a[axis] * 0.5f - radius, 0.f);
}

// Draws an arc that starts at u and turns towards v; both must be perpendicular unit vectors in
// world space for it to be round. A turn of 0.5 ends at -u.
void AppendCircle(DebugLineList& lines, const Vector3& center, const Vector3& u, const Vector3& v,
                  float radius, const Color& color, int segments = kCircleSegments, float turn = 1.f) {
    Vector3 previous = center + u * radius;
    for (int i = 1; i <= segments; ++i) {
        const float angle = kTwoPi * turn * static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 next = center + (u * std::cos(angle) + v * std::sin(angle)) * radius;
        lines.push_back({previous, next, color});
        previous = next;
    }
}
} // namespace

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("m_isTrigger", &Collider::m_isTrigger).Field("m_center", &Collider::m_center);
}

Collider::~Collider() {
    // Only when freed without OnDisable (its object torn down without hooks): half destroyed, it
    // can be no hook's argument, and its object's other components may be gone; nobody is told.
    if (m_record) {
        m_record->world->RemoveCollider(*this, false);
    }
}

void Collider::OnEnable() {
    // Without a world to join, m_record stays null, which the other methods read as not simulated.
    if (PhysicsWorld* world = detail::WorldToJoin(*this, "does not collide")) {
        world->AddCollider(*this);
    }
}

void Collider::OnDisable() {
    // A collider can be enabled without having joined a world, so there may be nothing to leave.
    if (m_record) {
        m_record->world->RemoveCollider(*this);
    }
}

void Collider::SetIsTrigger(bool trigger) {
    m_isTrigger = trigger;
    // Compared with the record's own flag rather than the old member, so setting the value the
    // simulation already has requests no move.
    if (m_record && trigger != m_record->trigger) {
        m_record->homeDirty = true; // joins its body, or gets its own object, before the next step
    }
}

void Collider::SetCenter(const Vector3& center) {
    m_center = center;
    MarkShapeChanged();
}

void Collider::MarkShapeChanged() {
    if (m_record) {
        // Only flags are raised here, so several changes between two steps lead to a single
        // rebuild.
        m_record->shapeDirty = true;
        m_record->homeDirty = true;
    }
}

Rigidbody* Collider::AttachedRigidbody() const {
    // The record's owner counts only once the collider is homed; from then on a null owner means
    // static.
    if (m_record && m_record->homed) {
        return m_record->owner ? m_record->owner->component : nullptr;
    }
    // Not simulated yet (or at all): the body it will belong to.
    return GetGameObject().GetComponentInParent<Rigidbody>();
}

ColliderShape Collider::GetShape() const {
    ColliderShape shape;
    DescribeShape(shape);
    shape.center = m_center;
    return shape;
}

Bounds Collider::GetBounds() const {
    const ColliderShape s = GetShape();
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    const Vector3 center = t.TransformPoint(s.center);
    const glm::mat3 rotation = glm::mat3_cast(t.Rotation());
    glm::mat3 absRotation;
    // Column c is the object's axis c in world space. With absolute values, the matrix turns a
    // box's size into that of the world-aligned box around it: size (4, 2, 2) turned 90 degrees
    // about z becomes (2, 4, 2).
    for (int c = 0; c < 3; ++c) {
        absRotation[c] = glm::abs(rotation[c]);
    }
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        return Bounds(center, absRotation * (glm::abs(s.size * scale)));
    case ColliderShape::Kind::Sphere:
        return Bounds(center, Vector3(2.f * SphereRadius(s, scale)));
    case ColliderShape::Kind::Capsule: {
        float halfSegment;
        float radius;
        CapsuleExtent(s, scale, halfSegment, radius);
        // The straight part reaches along the axis and the caps add the radius in every direction.
        // Upright, with both values 0.5, the half size is (0.5, 1, 0.5) and the full size (1, 2,
        // 1).
        const Vector3 axis = absRotation[std::clamp(s.direction, 0, 2)];
        return Bounds(center, (axis * halfSegment + Vector3(radius)) * 2.f);
    }
    case ColliderShape::Kind::ConvexMesh: {
        if (!s.mesh || s.mesh->vertices.empty()) {
            return Bounds(center, Vector3(0.f));
        }
        // The mesh's own box, carried into world space corner by corner.
        const Vector3 lo = s.mesh->GetBounds().Min() + s.center;
        const Vector3 hi = s.mesh->GetBounds().Max() + s.center;
        // Starts as a point at corner 0, so the loop begins at 1. The bits of i choose the high
        // side per axis: 5 takes high x, low y, high z. Under rotation the result can be larger
        // than the tightest box around the vertices.
        Bounds bounds(t.TransformPoint(lo), Vector3(0.f));
        for (int i = 1; i < 8; ++i) {
            bounds.Encapsulate(
                t.TransformPoint(Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z)));
        }
        return bounds;
    }
    }
    // Reached only if kind holds none of the listed values.
    return Bounds(center, Vector3(0.f));
}

void Collider::AppendDebugLines(DebugLineList& lines, const Color& color) const {
    const ColliderShape s = GetShape();
    const Transform& t = GetTransform();
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        Vector3 corners[8];
        // Left unscaled, unlike in GetBounds, because TransformPoint applies the scale to each
        // corner.
        const Vector3 half = s.size * 0.5f;
        for (int i = 0; i < 8; ++i) {
            corners[i] =
                t.TransformPoint(s.center + Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                    i & 4 ? half.z : -half.z));
        }
        for (int i = 0; i < 8; ++i) {
            // Corners whose numbers differ in one bit share an edge. Starting only from the corner
            // with the bit clear yields each of the 12 edges once.
            for (int bit = 1; bit < 8; bit <<= 1) {
                if (!(i & bit)) {
                    lines.push_back({corners[i], corners[i | bit], color});
                }
            }
        }
        return;
    }
    case ColliderShape::Kind::Sphere: {
        const float radius = SphereRadius(s, t.LossyScale());
        const Vector3 center = t.TransformPoint(s.center);
        const Vector3 x = t.Right();
        const Vector3 y = t.Up();
        const Vector3 z = t.Forward();
        AppendCircle(lines, center, x, y, radius, color);
        AppendCircle(lines, center, y, z, radius, color);
        AppendCircle(lines, center, z, x, radius, color);
        return;
    }
    case ColliderShape::Kind::Capsule: {
        float halfSegment;
        float radius;
        CapsuleExtent(s, t.LossyScale(), halfSegment, radius);
        const Vector3 axes[3] = {t.Right(), t.Up(), t.Forward()};
        const int axis = std::clamp(s.direction, 0, 2);
        const Vector3 along = axes[axis];
        // The same cyclic choice of cross axes as in CapsuleExtent.
        const Vector3 u = axes[(axis + 1) % 3];
        const Vector3 v = axes[(axis + 2) % 3];
        const Vector3 center = t.TransformPoint(s.center);
        const Vector3 top = center + along * halfSegment;
        const Vector3 bottom = center - along * halfSegment;
        AppendCircle(lines, top, u, v, radius, color);
        AppendCircle(lines, bottom, u, v, radius, color);
        for (const Vector3& side : {u, -u, v, -v}) {
            lines.push_back({top + side * radius, bottom + side * radius, color});
        }
        // The caps: half circles over the ends in two planes.
        AppendCircle(lines, top, u, along, radius, color, kCircleSegments / 2, 0.5f);
        AppendCircle(lines, top, v, along, radius, color, kCircleSegments / 2, 0.5f);
        // The negated axis makes the lower caps bulge away from the straight part.
        AppendCircle(lines, bottom, u, -along, radius, color, kCircleSegments / 2, 0.5f);
        AppendCircle(lines, bottom, v, -along, radius, color, kCircleSegments / 2, 0.5f);
        return;
    }
    case ColliderShape::Kind::ConvexMesh: {
        if (!s.mesh) {
            return;
        }
        const std::vector<Vector3>& vertices = s.mesh->vertices;
        const std::vector<uint32_t>& triangles = s.mesh->triangles;
        // A trailing group of fewer than three indices is skipped: with 7 indices, only those
        // starting at 0 and 3 are drawn.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            Vector3 p[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const uint32_t index = triangles[i + static_cast<size_t>(k)];
                // Once one index is out of range the flag stays false, so no further vertex of
                // this triangle is read and none of its lines are drawn.
                valid = valid && index < vertices.size();
                p[k] = valid ? t.TransformPoint(vertices[index] + s.center) : Vector3(0.f);
            }
            if (valid) {
                lines.push_back({p[0], p[1], color});
                lines.push_back({p[1], p[2], color});
                lines.push_back({p[2], p[0], color});
            }
        }
        return;
    }
    }
}

} // namespace engine
