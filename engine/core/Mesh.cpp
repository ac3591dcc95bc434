/*
 * Derives a mesh's bounding box and smooth normals from its vertex and index arrays. The box is
 * cached, so after the vertices change it stays stale until RecalculateBounds or Clear runs.
 */
#include "engine/core/Mesh.h"

namespace engine {

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        m_bounds = Bounds();
        return;
    }
    Vector3 lo = vertices[0];
    Vector3 hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0.f));
    // A trailing incomplete triangle is ignored, and one with an out-of-range index adds nothing.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            continue;
        }
        // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points outwards.
        const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product's length is twice the triangle's area, so the unnormalised sums weight
        // larger faces more.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) {
        n = Vec3::Normalized(n);
    }
    MarkModified();
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    m_bounds = Bounds();
    MarkModified();
}

} // namespace engine
