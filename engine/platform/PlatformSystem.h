// PlatformSystem: step 1 of the frame on a real platform. It pumps SDL's event queue: window size
// changes update Screen (size and safe area, the whole window on desktop), minimise/restore and the
// mobile background events become OnApplicationPause, focus changes OnApplicationFocus, and closing
// the window OnApplicationQuit followed by a quit request; mouse, finger and key events go to Input
// (InputSystem latches them right after). It also opens addresses with SDL_OpenURL for Application.
#pragma once

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/SdlInput.h"

#include <memory>

namespace engine {

class Window;

class PlatformSystem final : public EngineSystem, public IPlatformServices {
public:
    /// window may be null (events only: tests that push SDL events). Starts SDL's event subsystem.
    PlatformSystem(Engine& engine, std::unique_ptr<Window> window);
    ~PlatformSystem() override;

    SystemRank Rank() const override { return SystemRank::Platform; }
    void PollEvents() override;
    bool OpenURL(const std::string& url) override;

    /// Null for an event-only platform.
    Window* GetWindow() const { return m_window.get(); }
    bool IsPaused() const { return m_paused; }
    /// True once closing the window has been passed on as OnApplicationQuit.
    bool QuitNotified() const { return m_quitNotified; }

private:
    void HandleWindowEvent(const SDL_Event& event);
    void Pause(bool paused);
    PointerSpace CurrentPointerSpace() const;

    Engine& m_engine;
    std::unique_ptr<Window> m_window;
    bool m_paused = false;
    bool m_quitNotified = false;
};

} // namespace engine
