// SDL window and GL context creation.
#include "engine/platform/Window.h"

#include "SdlSubsystems.h"

#include "engine/core/Debug.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/core/StartupTimings.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine {

namespace {

void SetContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No multisampling here: a multisampled back buffer makes the context's creation and the first
    // swap several times dearer on a software renderer, so the renderer multisamples the scene in
    // a framebuffer of its own (Window::Samples) and resolves it into this one.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

bool StartVideo() {
    std::lock_guard<std::mutex> lock(SdlSubsystemMutex());
    // On X11, GL contexts come through EGL rather than GLX: SDL's GLX set-up makes and drops a
    // throw-away context to read the extensions, which costs a driver start of its own (a tenth
    // of a second on a software renderer). SDL_VIDEO_X11_FORCE_EGL=0 in the environment wins.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // An X server (Xvfb, say) refuses connections for a moment after many quick connects and
    // disconnects, which SDL reports as "x11 not available": a few short waits ride over that.
    int attemptsLeft = 5;
    while (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (--attemptsLeft == 0) {
            Debug::LogError(std::string("Window: SDL video could not start: ") + SDL_GetError());
            return false;
        }
        SDL_Delay(50);
    }
    return true;
}

} // namespace

std::mutex& SdlSubsystemMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options,
                                     const std::function<void()>& videoStarted) {
    StartupTimings::Scope timing(StartupPhase::SdlGl);
    if (!StartVideo()) {
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    if (videoStarted) {
        videoStarted();
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window->m_samples =
        options.antiAliasing >= 0 ? options.antiAliasing : QualitySettings::Current().antiAliasing;
    // When EGL gives no context at all (a driver without EGL on X11), GLX gets a try.
    for (int api = 0; api < 2 && !window->m_context; ++api) {
        if (api == 1) {
            const char* forced = SDL_GetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
            if (!forced || std::string(forced) != "1" || std::string(SDL_GetCurrentVideoDriver()) != "x11") {
                break;
            }
            SDL_GL_UnloadLibrary();
            SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_OVERRIDE);
        }
        SetContextAttributes(options.gles);
        window->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                            SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (!window->m_window) {
            continue;
        }
        window->m_context = SDL_GL_CreateContext(window->m_window);
        if (!window->m_context) {
            SDL_DestroyWindow(window->m_window);
            window->m_window = nullptr;
        }
    }
    if (!window->m_context) {
        Debug::LogError(std::string("Window: no OpenGL ") + (options.gles ? "ES 3.0" : "3.3 core") +
                        " context could be made: " + SDL_GetError());
        return nullptr; // the destructor releases SDL's video subsystem
    }
    SDL_GL_MakeCurrent(window->m_window, window->m_context);
    window->SetVSync(options.vsync);
    // What the driver gave, which may differ from what was asked for.
    window->m_gles = !epoxy_is_desktop_gl();
    if (!window->m_gles && epoxy_gl_version() < 33) {
        Debug::LogError("Window: OpenGL 3.3 is needed, the driver offers " +
                        std::to_string(epoxy_gl_version()));
        return nullptr;
    }
    const Vector2Int drawable = window->DrawableSize();
    Screen::SetSize(drawable.x, drawable.y);
    Screen::SetSafeArea(Rect{0.f, 0.f, float(drawable.x), float(drawable.y)});
    float ddpi = 0.f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window->m_window), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0.f) {
        Screen::SetDpi(ddpi);
    }
    return window;
}

Window::~Window() {
    if (m_context) {
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    std::lock_guard<std::mutex> lock(SdlSubsystemMutex());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2Int Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

Vector2Int Window::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {w, h};
}

void Window::Present() {
    SDL_GL_SwapWindow(m_window);
}

void Window::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::SetVSync(bool vsync) {
    return SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
}

uint32_t Window::Id() const {
    return SDL_GetWindowID(m_window);
}

} // namespace engine
