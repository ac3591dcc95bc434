// The offscreen image and reading frames back.
#include "RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace engine::gl {

RenderTarget::~RenderTarget() {
    if (m_fbo) {
        glDeleteFramebuffers(1, &m_fbo);
        const GLuint rbs[] = {m_color, m_depth};
        glDeleteRenderbuffers(2, rbs);
    }
}

Status RenderTarget::CreateOffscreen(int width, int height) {
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_color);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        return Status::Failure("the offscreen image of " + std::to_string(width) + " x " +
                               std::to_string(height) + " could not be made");
    }
    return {};
}

Status RenderTarget::Read(Vector2Int size, FrameImage& image) const {
    image.width = size.x;
    image.height = size.y;
    if (size.x <= 0 || size.y <= 0) {
        return Status::Failure("there is no frame to read: the target has no pixels");
    }
    const int width = size.x, height = size.y;
    // Read into the caller's buffer (kept frames reuse it) and turn it top row first in place.
    std::vector<uint8_t>& rgba = image.rgba;
    rgba.resize(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    if (!m_fbo) {
        // The front buffer of a window cannot be read back reliably (llvmpipe under X gives black):
        // frames are read before they are presented.
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        return Status::Failure("the frame could not be read back");
    }
    const size_t row = size_t(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(size_t(top) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(top + 1) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(bottom) * row));
    }
    return {};
}

} // namespace engine::gl
