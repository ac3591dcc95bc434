// IGraphicsSurface: what the renderer needs of the window (or hidden window) that owns its OpenGL
// context: the drawable size and a way to present a finished frame. The platform layer implements it.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class IGraphicsSurface {
public:
    virtual ~IGraphicsSurface() = default;
    /// Size of the default framebuffer in pixels.
    virtual Vector2Int DrawableSize() const = 0;
    /// Shows the frame drawn into the default framebuffer (swaps buffers).
    virtual void Present() = 0;
    /// The context is OpenGL ES (shaders use "#version 300 es").
    virtual bool IsGles() const = 0;
    /// False while the window is minimised: nothing is drawn.
    virtual bool IsVisible() const { return true; }
    /// Samples per pixel the scene is to be drawn with: above 1, the renderer draws into a
    /// multisampled image of its own and resolves it into the default framebuffer.
    virtual int Samples() const { return 0; }
};

} // namespace engine
