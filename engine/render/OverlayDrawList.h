// The overlay drawn over the 3D scene (the UI canvas, debug text): IOverlayRenderer fills an
// OverlayDrawList with textured, coloured triangles in screen pixels (origin bottom-left, y up)
// every frame, and the renderer draws them in order, alpha blended, after every camera. Plain data,
// so a headless run can fill and inspect the same list.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Texture2D;

class OverlayDrawList {
public:
    struct Vertex {
        Vector2 position; ///< screen pixels
        Vector2 uv;
        uint32_t color; ///< PackColor
    };
    /// A run of triangles with one texture and one clip rectangle.
    struct Command {
        std::shared_ptr<Texture2D> texture; ///< null: plain colour
        Rect clip;                          ///< screen pixels; zero size: no clipping
        uint32_t firstIndex;
        uint32_t indexCount;
    };

    OverlayDrawList();

    /// A rectangle (screen pixels) showing uv of texture (null: plain colour), tinted by color.
    void AddQuad(const Rect& screen, const Rect& uv, const Color& color,
                 const std::shared_ptr<Texture2D>& texture);
    /// Triangles (three indices each, into vertices) with one texture.
    void AddTriangles(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount,
                      const std::shared_ptr<Texture2D>& texture);
    /// Later additions are clipped to the rectangle intersected with the enclosing one (masks).
    void PushClipRect(const Rect& rect);
    void PopClipRect();
    void Clear();

    const std::vector<Vertex>& Vertices() const { return m_vertices; }
    const std::vector<uint32_t>& Indices() const { return m_indices; }
    const std::vector<Command>& Commands() const { return m_commands; }

private:
    Command& CommandFor(const std::shared_ptr<Texture2D>& texture);
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<Command> m_commands;
    std::vector<Rect> m_clipStack;
};

class IOverlayRenderer {
public:
    virtual ~IOverlayRenderer() = default;
    /// Called once per drawn frame, after the 3D scene; the list arrives empty.
    virtual void BuildOverlay(OverlayDrawList& list, int screenWidth, int screenHeight) = 0;
};

} // namespace engine
