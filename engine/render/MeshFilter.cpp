// Mesh filters: shared meshes and per-object copies.
#include "engine/render/MeshFilter.h"

#include "engine/core/Mesh.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

// Tracks in m_ownsMeshCopy whether the held mesh is this object's own: SetSharedMesh clears the
// flag, SetMesh sets it, and GetMesh copies only while it is clear or no mesh is held.
void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field("m_mesh", &MeshFilter::m_mesh);
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_mesh = std::move(mesh);
    m_ownsMeshCopy = false;
}

std::shared_ptr<Mesh> MeshFilter::GetMesh() {
    if (!m_ownsMeshCopy || !m_mesh) {
        std::shared_ptr<Mesh> copy = m_mesh ? std::make_shared<Mesh>(*m_mesh) : std::make_shared<Mesh>();
        copy->SetPath(m_mesh ? m_mesh->Name() + " Instance" : std::string());
        copy->MarkModified();
        // Other holders of the old mesh keep it unchanged; this filter alone moves to the copy.
        m_mesh = std::move(copy);
        m_ownsMeshCopy = true;
    }
    return m_mesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    m_mesh = std::move(mesh);
    m_ownsMeshCopy = true;
}

} // namespace engine
