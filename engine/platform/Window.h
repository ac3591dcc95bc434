// Window: the SDL2 window and its OpenGL context (3.3 core, or OpenGL ES 3.0 when asked), loaded
// through libepoxy. Portrait 540 × 960 by default, resizable and high-DPI aware; full screen on
// request; hidden for offscreen drawing. It is the renderer's graphics surface.
#pragma once

#include "engine/render/GraphicsSurface.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    int width = 540; ///< in window units (pixels on a normal screen)
    int height = 960;
    bool fullscreen = false;
    bool gles = false;
    bool vsync = true;
    bool hidden = false;
    std::string title = "HoldRun";
    /// Samples per pixel of the scene (drawn multisampled by the renderer, the back buffer itself
    /// has one); -1: from the current quality level.
    int antiAliasing = -1;
};

class Window final : public IGraphicsSurface {
public:
    /// Opens the window with a current GL context; null (with the reason logged) on failure.
    /// videoStarted, when given, runs once SDL's video is up and before the window is made, so
    /// that other SDL work can go on beside the window's creation.
    static std::unique_ptr<Window> Open(const WindowOptions& options,
                                        const std::function<void()>& videoStarted = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Vector2Int DrawableSize() const override;
    void Present() override;
    bool IsGles() const override { return m_gles; }
    bool IsVisible() const override { return !m_minimised; }
    int Samples() const override { return m_samples; }

    /// Size in window units (smaller than the drawable size on high-DPI screens).
    Vector2Int WindowSize() const;
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    /// True when the driver accepted the swap interval.
    bool SetVSync(bool vsync);
    void SetMinimised(bool minimised) { m_minimised = minimised; }
    SDL_Window* Handle() const { return m_window; }
    uint32_t Id() const;

private:
    Window() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_gles = false;
    bool m_minimised = false;
    int m_samples = 0;
};

} // namespace engine
