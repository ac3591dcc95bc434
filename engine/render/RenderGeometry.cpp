// CPU-built geometry: packing and camera-facing ribbons.
#include "engine/render/RenderGeometry.h"

#include <cmath>

namespace engine {

// Packs colours and appends triangles to a GeometryBuffer. AddQuad and BuildRibbon only add to the
// buffer and offset their indices by the vertices already in it, so several shapes can share one
// buffer. Both expect colours in PackColor's byte order, which BuildRibbon applies itself and
// callers of AddQuad apply beforehand.
uint32_t PackColor(const Color& c) {
    auto byte = [](float v) {
        // Clamping first keeps a channel within its 8 bits; 0.5 gives 127.5, rounded to 128.
        return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.f));
    };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

void GeometryBuffer::AddQuad(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c,
                             const RenderVertex& d) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    vertices.push_back(d);
    const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices.insert(indices.end(), quad, quad + 6);
}

void BuildRibbon(const ViewInfo& view, const Vector3* points, const float* widths, const Color* colors,
                 size_t count, bool loop, GeometryBuffer& out) {
    if (count < 2) {
        return;
    }
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    // A loop repeats its first point as an extra row, so the texture can end at 1 there instead of
    // running back to 0.
    const size_t rows = loop ? count + 1 : count;
    float travelled = 0.f;
    for (size_t r = 0; r < rows; ++r) {
        const size_t i = r % count;
        const Vector3& p = points[i];
        // The tangent averages both neighbouring segments so joints do not pinch.
        const Vector3 prev = (r == 0 && !loop) ? p : points[(i + count - 1) % count];
        const Vector3 next = (r + 1 >= rows && !loop) ? p : points[(i + 1) % count];
        Vector3 tangent = Vec3::Normalized(next - prev);
        // Neighbours that coincide give no direction, so the view's right stands in.
        if (tangent == Vec3::kZero) {
            tangent = view.right;
        }
        // Orthographic view rays are parallel, so one direction serves every point.
        const Vector3 toEye = view.orthographic ? -view.forward : Vec3::Normalized(view.position - p);
        Vector3 side = Vec3::Normalized(glm::cross(tangent, toEye));
        // A segment pointing straight at the eye has no sideways direction; without this the strip
        // would collapse to zero width.
        if (side == Vec3::kZero) {
            side = view.up;
        }
        if (r > 0) {
            travelled += Vec3::Magnitude(p - points[(i + count - 1) % count]);
        }
        const float half = widths[i] * 0.5f;
        const uint32_t color = PackColor(colors[i]);
        out.vertices.push_back({p - side * half, {travelled, 0.f}, color});
        out.vertices.push_back({p + side * half, {travelled, 1.f}, color});
    }
    // The texture stretches once along the whole strip.
    if (travelled > 0.f) {
        for (size_t v = base; v < out.vertices.size(); ++v) {
            out.vertices[v].uv.x /= travelled;
        }
    }
    for (size_t r = 0; r + 1 < rows; ++r) {
        const uint32_t a = base + static_cast<uint32_t>(r * 2);
        const uint32_t quad[6] = {a, a + 1, a + 3, a, a + 3, a + 2};
        out.indices.insert(out.indices.end(), quad, quad + 6);
    }
}

} // namespace engine
