// The overlay pass.
#include "OverlayPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace engine::gl {

// Streams the overlay's 2D triangles to the GPU and draws them command by command. The constructor
// makes one vertex array with its two buffers; each Draw clears the list, lets the overlay
// renderer fill it, refills both buffers and issues the commands in list order, so later ones land
// on top. After drawing, it turns scissoring and blending off and depth testing back on.
OverlayPass::OverlayPass() {
    // Screen positions, texture coordinates, colours.
    MakeStreamVertexArray(2, sizeof(OverlayDrawList::Vertex), offsetof(OverlayDrawList::Vertex, uv),
                          offsetof(OverlayDrawList::Vertex, color), m_vao, m_vertices, m_indices);
    glBindVertexArray(0);
}

OverlayPass::~OverlayPass() {
    const GLuint buffers[] = {m_vertices, m_indices};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &m_vao);
}

void OverlayPass::Draw(DrawContext& context, IOverlayRenderer& overlay, Vector2Int size) {
    m_list.Clear();
    overlay.BuildOverlay(m_list, size.x, size.y);
    if (m_list.Commands().empty()) {
        return;
    }
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_list.Vertices().size() * sizeof(OverlayDrawList::Vertex)),
                 m_list.Vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_list.Indices().size() * sizeof(uint32_t)),
                 m_list.Indices().data(), GL_STREAM_DRAW);
    glViewport(0, 0, size.x, size.y);
    const Program& p = context.programs.overlay;
    glUseProgram(p.id);
    glUniform2f(p.location[kScreenSize], float(size.x), float(size.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses source factor ONE so that an opaque target stays opaque: alpha 0.5 over 1 gives
    // 0.5 + 1 × 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayDrawList::Command& c : m_list.Commands()) {
        if (c.indexCount == 0) {
            continue;
        }
        // A clip with neither width nor height means no clipping. Otherwise the rectangle grows
        // outward to whole pixels: x from 10.3 to 20.2 becomes x0 = 10 with a width of 21 - 10 =
        // 11.
        if (c.clip.width > 0.f || c.clip.height > 0.f) {
            glEnable(GL_SCISSOR_TEST);
            const GLint x0 = GLint(std::floor(c.clip.x)), y0 = GLint(std::floor(c.clip.y));
            glScissor(x0, y0, std::max(0, GLint(std::ceil(c.clip.XMax())) - x0),
                      std::max(0, GLint(std::ceil(c.clip.YMax())) - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, context.TextureOf(context.cache->Texture(c.texture)));
        // The offset is in bytes: firstIndex 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
        context.CountDraw(c.indexCount / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace engine::gl
