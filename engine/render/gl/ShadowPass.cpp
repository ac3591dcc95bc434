// The sun's shadow map: fitting the light's box to the view, and drawing the casters into it.
#include "ShadowPass.h"

#include "engine/core/Debug.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::gl {

namespace {

// Renders the sun's depth map for one camera and keeps the matrices that the scene uniforms read
// later. Render checks that shadows are wanted, then runs EnsureShadowMap, Fit and DrawCasters in
// that order, since the casters are culled and drawn with the box Fit computed. OrthoBox supplies
// that box's projection. The flag shadowsThisCamera becomes true only after all three, and the
// result holds until the next Render replaces it.
Matrix4x4 OrthoBox(float left, float right, float bottom, float top, float nearZ, float farZ) {
    // Left-handed light space (z forward) to normalised device space, z from -1 (near) to 1 (far).
    Matrix4x4 p(1.f);
    p[0][0] = 2.f / (right - left);
    p[1][1] = 2.f / (top - bottom);
    // With nearZ = -30 and farZ = 10 the scale is 2 / 40 = 0.05 and the offset in p[3][2] is 20 /
    // 40 = 0.5, so z = -30 gives -1 and z = 10 gives 1.
    p[2][2] = 2.f / (farZ - nearZ);
    p[3][0] = -(right + left) / (right - left);
    p[3][1] = -(top + bottom) / (top - bottom);
    p[3][2] = -(farZ + nearZ) / (farZ - nearZ);
    return p;
}

} // namespace

ShadowPass::~ShadowPass() {
    if (m_fbo) {
        glDeleteFramebuffers(1, &m_fbo);
    }
    glDeleteTextures(1, &m_texture);
}

void ShadowPass::Render(DrawContext& context, const Camera& camera, DrawLists& lists, float casterReach) {
    const Light* sun = lists.lights.sun;
    const int resolution = QualitySettings::Current().shadowResolution;
    // Reset first, so that a camera without shadows does not inherit the last one's view.
    m_view = ShadowView{};
    context.shadowsThisCamera = false;
    // EnsureShadowMap comes last, so no map is allocated while another condition fails.
    if (sun && sun->m_shadows != LightShadows::None && resolution > 0 && !lists.casters.empty() &&
        EnsureShadowMap(resolution)) {
        Fit(camera, *sun, resolution, casterReach);
        DrawCasters(context, lists.casters, resolution);
        context.shadowsThisCamera = true;
    }
}

bool ShadowPass::EnsureShadowMap(int resolution) {
    if (resolution == m_resolution && m_texture) {
        return true;
    }
    if (!m_fbo) {
        glGenFramebuffers(1, &m_fbo);
    }
    if (!m_texture) {
        glGenTextures(1, &m_texture);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Debug::LogError("Renderer: a shadow map of " + std::to_string(resolution) +
                        " texels could not be made; "
                        "shadows are off");
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
        // Render asks only for positive resolutions, so -1 matches none of them and the next call
        // tries anew.
        m_resolution = -1;
        return false;
    }
    m_resolution = resolution;
    return true;
}

void ShadowPass::Fit(const Camera& camera, const Light& sun, int resolution, float casterReach) {
    const float nearZ = std::max(camera.m_nearClipPlane, 0.01f);
    // The far end lies at least 0.1 beyond the near one, so the slice is never empty. Near 0.3,
    // far 1000 and a shadow distance of 150 give 0.3 to 150.
    const float farZ =
        std::max(nearZ + 0.1f, std::min(camera.m_farClipPlane, QualitySettings::Current().shadowDistance));
    Vector3 corners[8];
    int k = 0;
    for (float z : {nearZ, farZ}) {
        for (float y : {0.f, 1.f}) {
            for (float x : {0.f, 1.f}) {
                corners[k++] = camera.ViewportToWorldPoint({x, y, z});
            }
        }
    }
    Vector3 centre(0.f);
    for (const Vector3& c : corners) {
        centre += c / 8.f;
    }
    // A sphere around the corners keeps its size when the camera turns, unlike a tight box.
    float radius = 0.f;
    for (const Vector3& c : corners) {
        radius = std::max(radius, Vec3::Magnitude(c - centre));
    }
    // A radius that changes only in steps keeps the texel grid (and the shadow edges) still.
    radius = std::ceil(radius * 16.f) / 16.f;
    // The light's position is left out, so the texel grid below is anchored at the world origin.
    const Matrix4x4 lightView = glm::inverse(TRS(Vector3(0.f), sun.GetTransform().Rotation(), Vector3(1.f)));
    Vector3 c = Vector3(lightView * Vector4(centre, 1.f));
    const float texel = 2.f * radius / float(resolution);
    // Snapping the centre to whole texels keeps shadow edges from crawling as the camera moves:
    // radius 32 at 1024 texels gives a texel of 0.0625, and 1.1 becomes 17 × 0.0625 = 1.0625.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The near side reaches further toward the light by casterReach, so casters outside the view
    // slice can still fall in the box.
    const float nearL = c.z - radius - casterReach;
    const float farL = c.z + radius;
    m_view.viewProj =
        OrthoBox(c.x - radius, c.x + radius, c.y - radius, c.y + radius, nearL, farL) * lightView;
    Matrix4x4 bias(0.5f);
    // Together with the 0.5 scale this maps -1..1 to the 0..1 of texture lookups.
    bias[3] = Vector4(0.5f, 0.5f, 0.5f, 1.f);
    m_view.textureMatrix = bias * m_view.viewProj;
    m_view.texelWorld = texel;
    m_view.depthRange = farL - nearL;
}

void ShadowPass::DrawCasters(DrawContext& context, std::vector<MeshItem>& casters, int resolution) {
    const Frustum lightFrustum = Frustum::FromMatrix(m_view.viewProj);
    // Casters outside the light's box cast nothing into the view.
    size_t kept = 0;
    for (const MeshItem& item : casters) {
        if (lightFrustum.Intersects(item.bounds)) {
            casters[kept++] = item;
        }
    }
    casters.resize(kept);
    // Equal meshes must be adjacent for the batching loop: ids 3, 1, 3 become 1, 3, 3 and take two
    // draws. Instances are stored after this, since they are addressed by the same index.
    std::sort(casters.begin(), casters.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.mesh.id < b.mesh.id; });
    m_instances.resize(casters.size());
    for (size_t i = 0; i < casters.size(); ++i) {
        StoreInstance(m_instances[i], *casters[i].model, Color::White());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, resolution, resolution);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // A clear obeys both the scissor test and the depth mask, hence the state set above.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 2.f);
    if (m_depthClamp) {
        // Casters between the light and the box's near plane still cast, flattened onto it.
        glEnable(GL_DEPTH_CLAMP);
    }
    glUseProgram(context.programs.depth.id);
    glUniformMatrix4fv(context.programs.depth.location[kViewProj], 1, GL_FALSE, &m_view.viewProj[0][0]);
    context.UploadInstances(m_instances);
    for (size_t i = 0; i < casters.size();) {
        size_t j = i + 1;
        while (j < casters.size() && casters[j].mesh.gpu == casters[i].mesh.gpu) {
            ++j;
        }
        const GpuMesh& mesh = *casters[i].mesh.gpu;
        context.BindInstances(mesh, i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
        context.CountDraw(int64_t(mesh.indexCount / 3) * int64_t(j - i));
        context.stats.shadowCasters += int(j - i);
        i = j;
    }
    // Culling stays off and the shadow framebuffer and its viewport stay set, so the next pass
    // must set its own.
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (m_depthClamp) {
        glDisable(GL_DEPTH_CLAMP);
    }
}

} // namespace engine::gl
