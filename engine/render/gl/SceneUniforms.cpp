// The scene's uniforms for one camera: view, fog, ambient light, lights and shadows.
#include "SceneUniforms.h"

#include "ShadowPass.h"

#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

#include <epoxy/gl.h>

namespace engine::gl {

// Copies one camera's view, fog, ambient light, lights and shadow data from the draw lists and the
// current render settings into the shader programs. glUniform calls act on the program in use, so
// the loop visits unlit first and lit last, and everything after it goes to the lit program.
// ShadowPass::Render must already have run for this camera, because it sets shadowsThisCamera and
// the shadow view read here.
void SetSceneUniforms(DrawContext& context, const DrawLists& lists, const ShadowPass& shadowPass) {
    const RenderSettings& settings = RenderSettings::Current();
    const Programs& programs = context.programs;
    const Matrix4x4& viewProj = lists.viewProjection;
    const Vector3& eye = lists.viewInfo.position;
    const Vector3& forward = lists.viewInfo.forward;
    Color sky, equator, ground;
    settings.ResolveAmbient(sky, equator, ground);
    // Mode 0 is sent whenever fog is off, whatever mode the settings hold.
    const int fogMode = settings.fog ? static_cast<int>(settings.fogMode) : 0;
    const Vector3 fogParams(settings.fogStartDistance, settings.fogEndDistance, settings.fogDensity);

    // The view and the fog, for both programs of the scene; the lit one stays in use for the rest.
    for (const Program* p : {&programs.unlit, &programs.lit}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->location[kViewProj], 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(p->location[kCameraPos], 1, &eye[0]);
        glUniform3fv(p->location[kCameraForward], 1, &forward[0]);
        glUniform1i(p->location[kFogMode], fogMode);
        glUniform3f(p->location[kFogColor], settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
        glUniform3fv(p->location[kFogParams], 1, &fogParams[0]);
    }
    const Program& lit = programs.lit;
    glUniform3f(lit.location[kAmbientSky], sky.r, sky.g, sky.b);
    glUniform3f(lit.location[kAmbientEquator], equator.r, equator.g, equator.b);
    glUniform3f(lit.location[kAmbientGround], ground.r, ground.g, ground.b);
    const SceneLights& lights = lists.lights;
    glUniform3fv(lit.location[kLightDir], 1, &lights.sunDirection[0]);
    glUniform3f(lit.location[kLightColor], lights.sunColor.r, lights.sunColor.g, lights.sunColor.b);
    glUniform1i(lit.location[kExtraCount], lights.extraCount);
    // Only the first extraCount elements are written; those beyond keep the values of earlier
    // calls.
    if (lights.extraCount > 0) {
        glUniform4fv(lit.location[kExtraPos], lights.extraCount, &lights.extraPosition[0][0]);
        glUniform4fv(lit.location[kExtraColor], lights.extraCount, &lights.extraColor[0][0]);
    }
    // Whether a draw samples the shadow map is set per draw (SetMeshItemState).
    if (context.shadowsThisCamera) {
        // The sun is not null here: ShadowPass::Render sets the flag only when there is a sun that
        // casts shadows.
        const Light* sun = lights.sun;
        const ShadowView& shadow = shadowPass.View();
        glUniformMatrix4fv(lit.location[kShadowMatrix], 1, GL_FALSE, &shadow.textureMatrix[0][0]);
        glUniform1f(lit.location[kShadowStrength], Mathf::Clamp01(sun->m_shadowStrength));
        // One texel in texture coordinates: 1 / 2048, about 0.00049, for a map of 2048.
        const float texel = 1.f / float(shadowPass.Resolution());
        glUniform2f(lit.location[kShadowTexel], texel, texel);
        glUniform1i(lit.location[kShadowSoft], sun->m_shadows == LightShadows::Soft ? 1 : 0);
        glUniform1f(lit.location[kShadowNormalOffset], sun->m_shadowNormalBias * shadow.texelWorld);
        // Multiplying by texelWorld turns the setting into world units, and dividing by depthRange
        // turns that into the map's 0 to 1 depth: 1 × 0.05 / 100 = 0.0005.
        glUniform1f(lit.location[kShadowDepthBias],
                    sun->m_shadowBias * shadow.texelWorld / shadow.depthRange);
    }
}

} // namespace engine::gl
