// The offscreen image and reading frames back.
#include "RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace engine::gl {

// Owns a framebuffer with a colour and a depth renderbuffer, or nothing, in which case framebuffer
// 0 stands for the window. Both public create methods go through Create, which releases the old
// image first and leaves the target empty on failure. A multisampled image has to pass through
// ResolveInto before its pixels can be read, since glReadPixels refuses a multisampled
// framebuffer.
RenderTarget::~RenderTarget() {
    Release();
}

// The three objects are made together, so m_fbo alone tells whether there is anything to delete.
// Zeroing the handles lets Release be called again.
void RenderTarget::Release() {
    if (m_fbo) {
        glDeleteFramebuffers(1, &m_fbo);
        const GLuint rbs[] = {m_color, m_depth};
        glDeleteRenderbuffers(2, rbs);
    }
    m_fbo = m_color = m_depth = 0;
    m_size = Vector2Int(0, 0);
}

Status RenderTarget::CreateOffscreen(int width, int height) {
    return Create(width, height, 0, GL_RGBA8);
}

// A request above the driver's limit is lowered: 8 samples with a maximum of 4 gives 4.
Status RenderTarget::CreateMultisampled(int width, int height, int samples, bool alpha) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Blitting samples into the window needs the same colour format on both sides (OpenGL ES).
    return Create(width, height, std::min(samples, int(maxSamples)), alpha ? GL_RGBA8 : GL_RGB8);
}

Status RenderTarget::Create(int width, int height, int samples, unsigned int colorFormat) {
    Release();
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_color);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    // With 0 samples this allocates ordinary single-sample storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        return Status::Failure("the " + std::string(samples > 1 ? "multisampled" : "offscreen") +
                               " image of " + std::to_string(width) + " x " + std::to_string(height) +
                               " could not be made");
    }
    m_size = Vector2Int(width, height);
    return {};
}

void RenderTarget::ResolveInto(unsigned int drawFramebuffer) const {
    // A blit obeys the scissor test, so a leftover rectangle would cut the image.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Only colour is copied, depth stays behind; source and destination rectangles match because a
    // multisample resolve cannot scale.
    glBlitFramebuffer(0, 0, m_size.x, m_size.y, 0, 0, m_size.x, m_size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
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
    // Widening to size_t before multiplying keeps large sizes from overflowing int.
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
    // GL delivers the bottom row first. Rows are swapped in pairs from the outside in: with height
    // 5, rows 0 and 4, then 1 and 3, while row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(size_t(top) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(top + 1) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(bottom) * row));
    }
    return {};
}

} // namespace engine::gl
