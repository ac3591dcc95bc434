// The sky (internal to engine/render): the skybox material's gradient or texture, drawn after the
// opaque meshes as one triangle on the far plane, filling only what is still clear.
#pragma once

#include "DrawContext.h"

namespace engine {
class Camera;
}

namespace engine::gl {

/// Draws nothing unless the camera clears to the skybox and the render settings have one.
void DrawSky(DrawContext& context, const Camera& camera, const DrawLists& lists);

} // namespace engine::gl
