// MeshCollider: shape description and registration.
#include "engine/physics/MeshCollider.h"

#include "engine/core/Mesh.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

// Holds the mesh of a convex collider and hands it over as a shape description; replacing the mesh
// flags the shape as changed.
void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Field("m_mesh", &MeshCollider::m_mesh);
}

void MeshCollider::SetMesh(AssetRef<Mesh> mesh) {
    m_mesh = std::move(mesh);
    MarkShapeChanged();
}

void MeshCollider::DescribeShape(ColliderShape& shape) const {
    shape.kind = ColliderShape::Kind::ConvexMesh;
    // BuildShape returns no shape for null or fewer than 4 vertices.
    shape.mesh = m_mesh.get();
}

} // namespace engine
