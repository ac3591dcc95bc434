// Geometry that renderers generate on the CPU every frame (lines, trails, particles, sprites) in
// world space, and what they need to know of the view they are built for. Plain data, no GL.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

/// RGBA colour packed into 8 bits per channel (r in the lowest byte).
uint32_t PackColor(const Color& color);

struct RenderVertex {
    Vector3 position;
    Vector2 uv;
    uint32_t color; ///< PackColor
};

struct GeometryBuffer {
    std::vector<RenderVertex> vertices;
    std::vector<uint32_t> indices; ///< triangles, three per triangle, into vertices

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    /// Appends a quad a-b-c-d (in order around its edge) as two triangles.
    void AddQuad(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c, const RenderVertex& d);
};

/// The camera a renderer builds camera-facing geometry for.
struct ViewInfo {
    Vector3 position{0.f};
    Vector3 forward{0.f, 0.f, 1.f};
    Vector3 up{0.f, 1.f, 0.f};
    Vector3 right{1.f, 0.f, 0.f};
    bool orthographic = false;
};

/// A camera-facing strip along points (world space): widths and colours per point. Adds nothing for
/// fewer than two points. loop joins the last point to the first.
void BuildRibbon(const ViewInfo& view, const Vector3* points, const float* widths, const Color* colors,
                 size_t count, bool loop, GeometryBuffer& out);

} // namespace engine
