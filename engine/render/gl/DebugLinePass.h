// The debug lines (internal to engine/render): what the debug-line source lists (collider outlines,
// trigger volumes), drawn over everything in the main camera's view.
#pragma once

#include "DrawContext.h"

#include "engine/core/DebugLines.h"

#include <functional>
#include <vector>

namespace engine {
class Camera;
}

namespace engine::gl {

class DebugLinePass {
public:
    DebugLinePass();

    /// Asks the source for this frame's lines and draws them in the main camera's view (or, without
    /// one, the last of cameras, which are in drawing order).
    void Draw(DrawContext& context, const std::function<void(DebugLineList&)>& source,
              const std::vector<Camera*>& cameras);

private:
    DebugLineList m_lines;
    GeometryBuffer m_geometry;
};

} // namespace engine::gl
