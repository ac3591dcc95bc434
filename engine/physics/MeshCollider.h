// MeshCollider: the convex hull of a mesh's vertices (convex only; a mesh's hollows are filled).
// Without a mesh, or with one whose vertices span no volume, it collides with nothing.
#pragma once

#include "engine/core/Asset.h"
#include "engine/physics/Collider.h"

namespace engine {

class Mesh;

class MeshCollider final : public Collider {
    ENGINE_COMPONENT(MeshCollider, Collider)
public:
    static void Reflect(TypeBuilder<MeshCollider>& t);

    const AssetRef<Mesh>& GetMesh() const { return m_mesh; }
    /// Takes effect before the next step. A mesh edited in place is noticed through Mesh::Version().
    void SetMesh(AssetRef<Mesh> mesh);

protected:
    void DescribeShape(ColliderShape& shape) const override;

private:
    AssetRef<Mesh> m_mesh;
};

} // namespace engine
