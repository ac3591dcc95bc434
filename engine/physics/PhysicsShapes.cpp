// Bullet shapes from collider descriptions: boxes, spheres and capsules with the object's scale
// baked in, and convex hulls shrunk by their margin so that they rest on their surface.
#include "PhysicsShapes.h"

#include "BulletConversions.h"

#include "engine/core/Mesh.h"
#include "engine/core/Transform.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {
constexpr float kMinDimension = 1e-4f;
constexpr float kDefaultMargin = 0.04f;
constexpr float kPi = 3.14159265f;

/// Whether the points span a volume: some point lies off the plane through the widest triangle.
/// A hull of coplanar (or collinear) points has vertices but nothing to collide with.
bool SpansVolume(const btAlignedObjectArray<btVector3>& points) {
    const int n = points.size();
    if (n < 4) {
        return false;
    }
    auto farthest = [&](auto&& measure) {
        int best = 0;
        btScalar bestValue = -1;
        for (int i = 0; i < n; ++i) {
            const btScalar value = measure(points[i]);
            if (value > bestValue) {
                bestValue = value;
                best = i;
            }
        }
        return std::pair(best, bestValue);
    };
    const btVector3 p0 = points[0];
    const auto [i1, d1] = farthest([&](const btVector3& p) { return (p - p0).length2(); });
    if (d1 < kMinDimension * kMinDimension) {
        return false;
    }
    const btVector3 p1 = points[i1];
    const auto [i2, d2] = farthest([&](const btVector3& p) { return (p - p0).cross(p1 - p0).length2(); });
    if (d2 < kMinDimension * kMinDimension * d1) {
        return false;
    }
    const btVector3 normal = (points[i2] - p0).cross(p1 - p0).normalized();
    const auto [i3, d3] = farthest([&](const btVector3& p) { return std::fabs(normal.dot(p - p0)); });
    return d3 >= kMinDimension;
}
} // namespace

btTransform WorldPose(const Transform& transform) {
    return ToBt(transform.Position(), transform.Rotation());
}

btCollisionShape* BuildShape(const ColliderShape& desc, const Vector3& scale, btTransform& offset,
                             float& volume) {
    const Vector3 s = glm::abs(scale);
    offset = btTransform::getIdentity();
    offset.setOrigin(ToBt(desc.center * scale));
    volume = 0.f;
    switch (desc.kind) {
    case ColliderShape::Kind::Box: {
        const Vector3 half = glm::max(glm::abs(desc.size) * s * 0.5f, Vector3(kMinDimension));
        auto* box = new btBoxShape(ToBt(half));
        // The box keeps its outer size; a margin larger than a fifth of its thinnest side would
        // leave no inner box.
        const float thinnest = std::min({half.x, half.y, half.z});
        box->setMargin(std::min(kDefaultMargin, thinnest * 0.2f));
        volume = 8.f * half.x * half.y * half.z;
        return box;
    }
    case ColliderShape::Kind::Sphere: {
        const float radius = std::max(std::fabs(desc.radius) * std::max({s.x, s.y, s.z}), kMinDimension);
        volume = 4.f / 3.f * kPi * radius * radius * radius;
        return new btSphereShape(radius);
    }
    case ColliderShape::Kind::Capsule: {
        const int axis = std::clamp(desc.direction, 0, 2);
        const float axisScale = s[axis];
        const float radialScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::max(std::fabs(desc.radius) * radialScale, kMinDimension);
        const float cylinder = std::max(std::fabs(desc.height) * axisScale - 2.f * radius, 0.f);
        volume = kPi * radius * radius * cylinder + 4.f / 3.f * kPi * radius * radius * radius;
        if (axis == 0) {
            return new btCapsuleShapeX(radius, cylinder);
        }
        if (axis == 2) {
            return new btCapsuleShapeZ(radius, cylinder);
        }
        return new btCapsuleShape(radius, cylinder);
    }
    case ColliderShape::Kind::ConvexMesh: {
        if (!desc.mesh || desc.mesh->vertices.size() < 4) {
            return nullptr;
        }
        std::vector<float> points;
        points.reserve(desc.mesh->vertices.size() * 3);
        for (const Vector3& v : desc.mesh->vertices) {
            const Vector3 p = v * scale;
            points.insert(points.end(), {p.x, p.y, p.z});
        }
        // Bullet puts a hull's margin outside its points; shrinking the hull by the margin first puts
        // the rounded surface back onto the mesh.
        btConvexHullComputer hull;
        const int count = static_cast<int>(desc.mesh->vertices.size());
        btScalar shrink =
            hull.compute(points.data(), 3 * static_cast<int>(sizeof(float)), count, kDefaultMargin, 0.25f);
        if (shrink < 0.f || !SpansVolume(hull.vertices)) {
            shrink = hull.compute(points.data(), 3 * static_cast<int>(sizeof(float)), count, 0.f, 0.f);
            if (shrink < 0.f || !SpansVolume(hull.vertices)) {
                return nullptr; // flat or degenerate: no volume to collide with
            }
        }
        auto* shape = new btConvexHullShape();
        btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 max = -min;
        for (int i = 0; i < hull.vertices.size(); ++i) {
            shape->addPoint(hull.vertices[i], false);
            min.setMin(hull.vertices[i]);
            max.setMax(hull.vertices[i]);
        }
        shape->setMargin(std::max(static_cast<float>(shrink), 0.001f));
        shape->recalcLocalAabb();
        const btVector3 extent = max - min + btVector3(2, 2, 2) * shape->getMargin();
        // Half the box around it: between a tetrahedron's share and a box's, good enough to split a
        // body's mass among its colliders.
        volume = 0.5f * extent.x() * extent.y() * extent.z();
        return shape;
    }
    }
    return nullptr;
}

} // namespace engine::detail
