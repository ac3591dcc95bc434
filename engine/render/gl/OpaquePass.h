// The opaque pass (internal to engine/render): every batch of the camera's opaque mesh items in
// one instanced draw, depth tested and written.
#pragma once

#include "DrawContext.h"

namespace engine::gl {

/// Uploads the camera's instances (the transparent meshes' too) and draws the opaque batches.
void DrawOpaque(DrawContext& context, const DrawLists& lists);

} // namespace engine::gl
