// The debug-line pass.
#include "DebugLinePass.h"

#include "engine/render/Camera.h"

#include <epoxy/gl.h>

#include <cmath>

namespace engine::gl {

// Collects the frame's debug lines and draws them in one call through the shared stream buffers
// and the unlit program. The line list and geometry are members so their storage is reused from
// frame to frame. Without a camera, the source is not even asked.
DebugLinePass::DebugLinePass() {
    m_lines.reserve(4096);
    m_geometry.vertices.reserve(8192);
    m_geometry.indices.reserve(8192);
}

void DebugLinePass::Draw(DrawContext& context, const std::function<void(DebugLineList&)>& source,
                         const std::vector<Camera*>& cameras) {
    Camera* camera = Camera::Main();
    if (!camera && !cameras.empty()) {
        camera = cameras.back();
    }
    if (!camera) {
        return;
    }
    m_lines.clear();
    source(m_lines);
    if (m_lines.empty()) {
        return;
    }
    m_geometry.Clear();
    for (const DebugLine& line : m_lines) {
        const uint32_t c = PackColor(line.color);
        // Taken before the two vertices are added, so the second line has base 2 and indices 2 and
        // 3.
        const uint32_t base = uint32_t(m_geometry.vertices.size());
        m_geometry.vertices.push_back({line.from, {0.f, 0.f}, c});
        m_geometry.vertices.push_back({line.to, {0.f, 0.f}, c});
        m_geometry.indices.push_back(base);
        m_geometry.indices.push_back(base + 1);
    }
    context.UploadStream(m_geometry);
    const Rect pr = camera->PixelRect();
    glViewport(GLint(std::lround(pr.x)), GLint(std::lround(pr.y)), GLsizei(std::lround(pr.width)),
               GLsizei(std::lround(pr.height)));
    const Matrix4x4 viewProj = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
    const Program& p = context.programs.unlit;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.location[kViewProj], 1, GL_FALSE, &viewProj[0][0]);
    glUniform4f(p.location[kTextureST], 1.f, 1.f, 0.f, 0.f);
    // With fog off the shader ignores the view depth, so the camera position and direction need
    // not be set.
    glUniform1i(p.location[kFogMode], 0);
    glActiveTexture(GL_TEXTURE0);
    // An empty reference gives the white texture, which leaves the line's vertex colour unchanged.
    glBindTexture(GL_TEXTURE_2D, context.TextureOf({}));
    // Outlines show through everything: they are for looking at what is hidden.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_LINES, GLsizei(m_geometry.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++context.stats.drawCalls;
    // Blending goes off and depth testing back on for whatever draws next.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace engine::gl
