// The transparent pass (internal to engine/render): transparent meshes and generated geometry
// (lines, trails, particles, sprites) in drawing order, blended, depth tested but not written.
#pragma once

#include "DrawContext.h"

namespace engine::gl {

/// Expects the instances uploaded by DrawOpaque.
void DrawTransparent(DrawContext& context, const DrawLists& lists);

} // namespace engine::gl
