// RenderStats: the counts of one drawn frame (draw calls, batches, renderers drawn and culled,
// shadow casters, triangles), filled by the collect step and the GL passes.
#pragma once

#include <cstdint>

namespace engine {

struct RenderStats {
    int drawCalls = 0;        ///< every glDraw* call of the frame (shadows, sky, overlay included)
    int instancedBatches = 0; ///< instanced draws of opaque meshes
    int renderersDrawn = 0;   ///< renderers inside a camera's view, summed over cameras
    int renderersCulled = 0;  ///< renderers outside every view they were tested against
    int shadowCasters = 0;    ///< instances drawn into shadow maps
    int64_t triangles = 0;
};

} // namespace engine
