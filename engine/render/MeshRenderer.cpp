// Mesh renderers: the mesh they draw and its bounds.
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

namespace engine {

const std::shared_ptr<Mesh>* MeshRenderer::MeshOrNull() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter && filter->m_mesh ? &filter->m_mesh : nullptr;
}

Bounds MeshRenderer::LocalBounds() const {
    const std::shared_ptr<Mesh>* mesh = MeshOrNull();
    if (!mesh) {
        return Bounds();
    }
    const Mesh& m = **mesh;
    if (&m != m_boundsMesh || m.Version() != m_boundsMeshVersion) {
        // Computed here rather than trusting Mesh::GetBounds(): code that builds meshes may not recalc it.
        Bounds b;
        if (!m.vertices.empty()) {
            Vector3 lo = m.vertices[0], hi = m.vertices[0];
            for (const Vector3& v : m.vertices) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            b = Bounds::FromMinMax(lo, hi);
        }
        m_localBounds = b;
        m_boundsMesh = &m;
        m_boundsMeshVersion = m.Version();
    }
    return m_localBounds;
}

Bounds MeshRenderer::GetBounds() const {
    const Bounds local = LocalBounds();
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    const Vector3 centre = Vector3(m * Vector4(local.center, 1.f));
    // Extents of the transformed box: the absolute matrix applied to the local extents.
    Vector3 extents(0.f);
    for (int axis = 0; axis < 3; ++axis) {
        extents += glm::abs(Vector3(m[axis])) * local.extents[axis];
    }
    Bounds b;
    b.center = centre;
    b.extents = extents;
    return b;
}

} // namespace engine
