// What the renderer draws into (internal to engine/render): an offscreen image of a fixed size
// (colour and depth renderbuffers) or, with none, the window's back buffer; and reading it back.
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
    /// The framebuffer to bind: the offscreen image's, or 0 for the window.
    unsigned int Framebuffer() const { return m_fbo; }
    /// Reads the target's size × pixels into image (reusing its buffer), top row first.
    Status Read(Vector2Int size, FrameImage& image) const;

private:
    unsigned int m_fbo = 0, m_color = 0, m_depth = 0;
};

} // namespace engine::gl
