// The uniforms one camera's view sets for the scene's programs (internal to engine/render): the
// view and the fog for the lit and unlit programs; ambient light, the lights and the shadow map
// for the lit one.
#pragma once

#include "DrawContext.h"

namespace engine::gl {

class ShadowPass;

/// Leaves the lit program in use.
void SetSceneUniforms(DrawContext& context, const DrawLists& lists, const ShadowPass& shadow);

} // namespace engine::gl
