// The overlay (internal to engine/render): what the overlay renderer (the UI canvas) lists, drawn
// over the whole target in screen pixels, blended, clipped by its masks.
#pragma once

#include "DrawContext.h"

#include "engine/render/OverlayDrawList.h"

namespace engine::gl {

class OverlayPass {
public:
    OverlayPass();
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    /// Asks the overlay for this frame's list and draws it into a target of the given size.
    void Draw(DrawContext& context, IOverlayRenderer& overlay, Vector2Int targetSize);

private:
    unsigned int m_vao = 0, m_vertices = 0, m_indices = 0;
    OverlayDrawList m_list;
};

} // namespace engine::gl
