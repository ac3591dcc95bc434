// Overlay draw lists: screen-space triangles batched by texture and clip rectangle.
#include "engine/render/OverlayDrawList.h"

#include "engine/render/RenderGeometry.h"
#include "engine/render/Texture2D.h"

#include <algorithm>

namespace engine {

// Collects triangles into one vertex and one index array, cut into commands that each cover a run
// of indices with one texture and clip rectangle. AddQuad goes through AddTriangles, which asks
// CommandFor for the command to extend. The top of the clip stack applies to whatever is added
// next, so PushClipRect and PopClipRect have to bracket the drawing they affect.
OverlayDrawList::OverlayDrawList() {
    m_vertices.reserve(4096);
    m_indices.reserve(6144);
    m_commands.reserve(256);
    m_clipStack.reserve(16);
}

void OverlayDrawList::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_clipStack.clear();
}

OverlayDrawList::Command& OverlayDrawList::CommandFor(const std::shared_ptr<Texture2D>& texture) {
    const Rect clip = m_clipStack.empty() ? Rect{} : m_clipStack.back();
    // Only the last command can grow, because joining an older one would change the drawing order:
    // textures A, B, A make three commands.
    if (!m_commands.empty()) {
        Command& last = m_commands.back();
        if (last.texture == texture && last.clip == clip) {
            return last;
        }
    }
    m_commands.push_back({texture, clip, static_cast<uint32_t>(m_indices.size()), 0});
    return m_commands.back();
}

void OverlayDrawList::AddQuad(const Rect& s, const Rect& uv, const Color& color,
                              const std::shared_ptr<Texture2D>& texture) {
    const uint32_t c = PackColor(color);
    const Vertex v[4] = {{{s.XMin(), s.YMin()}, {uv.XMin(), uv.YMin()}, c},
                         {{s.XMax(), s.YMin()}, {uv.XMax(), uv.YMin()}, c},
                         {{s.XMax(), s.YMax()}, {uv.XMax(), uv.YMax()}, c},
                         {{s.XMin(), s.YMax()}, {uv.XMin(), uv.YMax()}, c}};
    const uint32_t i[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(v, 4, i, 6, texture);
}

void OverlayDrawList::AddTriangles(const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                                   size_t indexCount, const std::shared_ptr<Texture2D>& texture) {
    Command& command = CommandFor(texture);
    // The caller's indices count from its own first vertex; with 100 vertices already stored,
    // index 2 becomes 102.
    const uint32_t base = static_cast<uint32_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + vertexCount);
    // Leftover indices that form no whole triangle are ignored: 8 indices give 2 triangles.
    for (size_t k = 0; k + 2 < indexCount; k += 3) {
        const uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        // Indices beyond the given vertices would read other primitives' data: drop the triangle.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            continue;
        }
        m_indices.insert(m_indices.end(), {base + a, base + b, base + c});
        // Counts only the triangles kept, so the command's range matches what m_indices holds.
        command.indexCount += 3;
    }
}

void OverlayDrawList::PushClipRect(const Rect& rect) {
    Rect r = rect;
    if (!m_clipStack.empty()) {
        const Rect& outer = m_clipStack.back();
        const float x0 = std::max(r.XMin(), outer.XMin()), y0 = std::max(r.YMin(), outer.YMin());
        const float x1 = std::min(r.XMax(), outer.XMax()), y1 = std::min(r.YMax(), outer.YMax());
        // Nested clips can only shrink: x from 80 to 150 inside an outer 0 to 100 becomes x 80,
        // width 20.
        r = Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
        // An empty intersection still clips everything away; mark it with a tiny rectangle.
        if (r.width <= 0.f || r.height <= 0.f) {
            r = Rect{x0, y0, 1e-3f, 1e-3f};
        }
    }
    m_clipStack.push_back(r);
}

void OverlayDrawList::PopClipRect() {
    // A pop without a matching push does nothing.
    if (!m_clipStack.empty()) {
        m_clipStack.pop_back();
    }
}

} // namespace engine
