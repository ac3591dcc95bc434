// Mesh: triangle geometry as plain data (positions, normals, texture coordinates, colours,
// triangle indices). The renderer uploads it; convex mesh colliders read its vertices. Meshes can
// be loaded from content or built at run time.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class Mesh final : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;    ///< empty, or one per vertex
    std::vector<Vector2> uv;         ///< empty, or one per vertex
    std::vector<Color> colors;       ///< empty, or one per vertex
    std::vector<uint32_t> triangles; ///< three indices per triangle, clockwise seen from the front

    /// Bounds of the vertices in the mesh's own space.
    const Bounds& GetBounds() const { return m_bounds; }
    void RecalculateBounds();
    /// Smooth normals from the triangles (area-weighted).
    void RecalculateNormals();
    /// Changes whenever the geometry is marked modified, so uploaded copies can be refreshed.
    uint64_t Version() const { return m_version; }
    void MarkModified() { ++m_version; }
    void Clear();

private:
    Bounds m_bounds;
    uint64_t m_version = 1;
};

} // namespace engine
