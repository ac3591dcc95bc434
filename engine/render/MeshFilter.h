// MeshFilter: the mesh a MeshRenderer on the same object draws (and a convex mesh collider may
// read). SharedMesh() is the mesh as assigned, perhaps a shared asset such as "builtin/Cube";
// GetMesh() gives this object its own copy on first call, so editing it changes this object alone.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

#include <memory>

namespace engine {

class Mesh;

class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter, Component)
public:
    static void Reflect(TypeBuilder<MeshFilter>& t);

    const std::shared_ptr<Mesh>& SharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    /// This object's own copy of the mesh, made on first call (an empty mesh when none is assigned).
    std::shared_ptr<Mesh> GetMesh();
    /// Assigns a mesh as this object's own (no copy is made by a later GetMesh() call).
    void SetMesh(std::shared_ptr<Mesh> mesh);

    AssetRef<Mesh> m_mesh;

private:
    bool m_ownsMeshCopy = false;
};

} // namespace engine
