// The SDL event pump: window life cycle, screen size and input events.
#include "engine/platform/PlatformSystem.h"

#include "engine/core/Debug.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"

#include <SDL.h>

namespace engine {

// Drains SDL's event queue once per PollEvents and sends each event on: quit and background events
// to the engine, window events through HandleWindowEvent, everything else to SdlInput::Translate.
// Minimising and mobile backgrounding both go through Pause, which shares one flag and so reports
// only real changes. The object also registers itself as Application's platform services for as
// long as it lives.
PlatformSystem::PlatformSystem(Engine& engine, std::unique_ptr<Window> window)
    : m_engine(engine), m_window(std::move(window)) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Debug::LogError(std::string("Platform: SDL events could not start: ") + SDL_GetError());
    }
    Application::SetPlatformServices(this);
}

// Application drops its pointer to this object first; the window then closes while this object
// still holds SDL's events subsystem.
PlatformSystem::~PlatformSystem() {
    Application::SetPlatformServices(nullptr);
    m_window.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

PointerSpace PlatformSystem::CurrentPointerSpace() const {
    if (!m_window) {
        // Without a window both size pairs are equal, so pointer positions need no scaling between
        // window units and pixels.
        return {Screen::Width(), Screen::Height(), Screen::Width(), Screen::Height()};
    }
    const Vector2Int w = m_window->WindowSize();
    const Vector2Int d = m_window->DrawableSize();
    return {w.x, w.y, d.x, d.y};
}

void PlatformSystem::Pause(bool paused) {
    // Repeated states stop here: a minimise followed by a background event notifies the engine
    // once.
    if (m_paused == paused) {
        return;
    }
    m_paused = paused;
    m_engine.NotifyApplicationPause(paused);
}

void PlatformSystem::HandleWindowEvent(const SDL_Event& e) {
    // Events of other SDL windows are ignored; with no window of its own, the system accepts every
    // window ID.
    if (m_window && e.window.windowID != m_window->Id()) {
        return;
    }
    switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: {
        if (m_window) {
            // The drawable size is in pixels, which on a high-DPI display can exceed the window
            // size the event carries.
            const Vector2Int d = m_window->DrawableSize();
            Screen::SetSize(d.x, d.y);
            Screen::SetSafeArea(Rect{0.f, 0.f, float(d.x), float(d.y)});
        }
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: {
        // Restored, maximised and shown all count as not minimised, so each of them ends a pause.
        const bool minimised = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
        if (m_window) {
            m_window->SetMinimised(minimised);
        }
        Pause(minimised);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_engine.NotifyApplicationFocus(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys and buttons released while another window has focus would otherwise stay held.
        Input::QueueEvent({InputEvent::Type::ReleaseAll, 0, KeyCode::None, {}});
        m_engine.NotifyApplicationFocus(false);
        break;
    default:
        break;
    }
}

void PlatformSystem::PollEvents() {
    const PointerSpace space = CurrentPointerSpace();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // A second quit event asks the engine to quit again but does not repeat the
            // notification, which comes before the request.
            if (!m_quitNotified) {
                m_quitNotified = true;
                m_engine.NotifyApplicationQuit();
            }
            m_engine.RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Pause(false);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e);
            break;
        default:
            SdlInput::Translate(e, space);
            break;
        }
    }
}

bool PlatformSystem::OpenURL(const std::string& url) {
    // Application::OpenURL has already checked the address against its allow-list.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::LogWarning(std::string("OpenURL failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

} // namespace engine
