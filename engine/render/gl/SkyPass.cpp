// The sky pass.
#include "SkyPass.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

#include <epoxy/gl.h>

namespace engine::gl {

void DrawSky(DrawContext& context, const Camera& camera, const DrawLists& lists) {
    const std::shared_ptr<Material>& sky = RenderSettings::Current().skybox;
    if (camera.m_clearFlags != CameraClearFlags::Skybox || !sky) {
        return;
    }
    // Behind everything: the sky's triangle sits on the far plane and only fills what is still clear.
    Matrix4x4 rotationOnly = lists.view;
    // With the translation column cleared, only the camera's rotation is left, so the sky stays
    // centred on the camera and does not shift as it moves.
    rotationOnly[3] = Vector4(0.f, 0.f, 0.f, 1.f);
    // The inverse turns clip-space points back into world-space directions. It needs the
    // rotation-only view: with the translation left in, the directions would change with the
    // camera's position.
    const Matrix4x4 inverse = glm::inverse(lists.projection * rotationOnly);
    const Program& p = context.programs.sky;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.location[kSkyInvViewProj], 1, GL_FALSE, &inverse[0][0]);
    glUniform3f(p.location[kSkyZenith], sky->m_color.r, sky->m_color.g, sky->m_color.b);
    glUniform3f(p.location[kSkyHorizon], sky->m_skyHorizonColor.r, sky->m_skyHorizonColor.g,
                sky->m_skyHorizonColor.b);
    glUniform3f(p.location[kSkyGround], sky->m_skyGroundColor.r, sky->m_skyGroundColor.g,
                sky->m_skyGroundColor.b);
    glUniform1f(p.location[kSkyExponent], sky->m_skyExponent);
    const TextureRef texture = context.cache->Texture(sky->m_texture);
    glUniform1i(p.location[kSkyTextured], texture ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, context.TextureOf(texture));
    glEnable(GL_DEPTH_TEST);
    // The mask must be on again before the pass ends, because glClear obeys it too: left off, the
    // next clear of the depth buffer would do nothing.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Core-profile GL draws nothing without a bound vertex array, even when no vertex buffer is
    // set up here.
    glBindVertexArray(context.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    context.CountDraw(1);
    glDepthMask(GL_TRUE);
}

} // namespace engine::gl
