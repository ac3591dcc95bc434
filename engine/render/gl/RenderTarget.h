// What the renderer draws into (internal to engine/render): an offscreen image of a fixed size
// (colour and depth renderbuffers), a multisampled image resolved into the window each frame, or,
// with none, the window's back buffer; and reading it back.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/Screenshot.h"

namespace engine::gl {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// An offscreen image of width × height; the reason when the driver cannot make it.
    Status CreateOffscreen(int width, int height);
    /// A multisampled image of width × height with samples per pixel (at most what the driver
    /// offers), with an alpha channel or not; it replaces what the target held. The reason when
    /// the driver cannot make it.
    Status CreateMultisampled(int width, int height, int samples, bool alpha);
    /// Averages the samples into drawFramebuffer (the whole image, same size); scissor test off.
    void ResolveInto(unsigned int drawFramebuffer) const;
    /// Releases the image; the target is the window's back buffer again.
    void Release();
    /// The framebuffer to bind: the image's, or 0 for the window.
    unsigned int Framebuffer() const { return m_fbo; }
    /// The image's size in pixels; 0 × 0 for the window.
    Vector2Int Size() const { return m_size; }
    /// Reads the target's size × pixels into image (reusing its buffer), top row first.
    Status Read(Vector2Int size, FrameImage& image) const;

private:
    Status Create(int width, int height, int samples, unsigned int colorFormat);
    unsigned int m_fbo = 0, m_color = 0, m_depth = 0;
    Vector2Int m_size{0, 0};
};

} // namespace engine::gl
