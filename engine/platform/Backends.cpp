// Installing the windowed, headless and offscreen backends.
#include "engine/platform/Backends.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/StartupTimings.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DeveloperKeys.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/RenderSystem.h"

#include "SdlSubsystems.h"

#include <SDL.h>

#include <future>

namespace engine {

namespace {

/// Keeps the hidden window (and its GL context) of an offscreen renderer alive; added before the
/// renderer so that it is destroyed after it.
class OffscreenSurface final : public EngineSystem {
public:
    explicit OffscreenSurface(std::unique_ptr<Window> window) : m_window(std::move(window)) {}
    SystemRank Rank() const override { return SystemRank::Platform; }
    void PollEvents() override {
        // Nobody reads the hidden window's events; drop them so SDL's queue never fills.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    Window& GetWindow() { return *m_window; }

private:
    std::unique_ptr<Window> m_window;
};

} // namespace

bool InstallWindowedBackends(Engine& engine, const WindowOptions& options) {
    // Opening the sound device (and giving it up when there is none, which waits for SDL's device
    // watcher) runs beside the window's creation. It starts once SDL's video is up and holds the
    // subsystem lock throughout, so the two never count SDL's subsystem users at once; it is
    // joined before anything is installed (and, on a failure, before the window is closed).
    std::future<Result<std::unique_ptr<MixerAudioBackend>>> audioDevice;
    std::unique_ptr<Window> window = Window::Open(options, [&audioDevice] {
        audioDevice = std::async(std::launch::async, [] {
            std::lock_guard<std::mutex> lock(SdlSubsystemMutex());
            return MixerAudioBackend::Open();
        });
    });
    if (!window) {
        return false;
    }
    // Everything is made before anything is installed, so a failure leaves the engine untouched.
    auto renderer = std::make_unique<RenderSystem>(*window);
    if (!renderer->IsReady()) {
        Debug::LogError("The renderer could not start; see the errors above");
        // The device's opening ends before the window closes and takes SDL's video down.
        if (audioDevice.valid()) {
            audioDevice.wait();
        }
        return false;
    }
    std::unique_ptr<IAudioBackend> audio;
    {
        // What is left of the device's opening when the window and the renderer are ready; the
        // platform service starts SDL's events again, so this comes first.
        StartupTimings::Scope timing(StartupPhase::Audio);
        audio = audioDevice.valid() ? AudioSystem::DeviceOrSilence(audioDevice.get())
                                    : AudioSystem::OpenDeviceOrSilence();
    }
    engine.AddSystem(std::make_unique<PlatformSystem>(engine, std::move(window)));
    engine.AddSystem(std::make_unique<InputSystem>());
    engine.AddSystem(std::make_unique<AudioSystem>(std::move(audio)));
    engine.AddSystem(std::move(renderer));
    engine.AddSystem(std::make_unique<DeveloperKeys>(engine));
    return true;
}

void InstallHeadlessBackends(Engine& engine) {
    engine.AddSystem(std::make_unique<InputSystem>()).Script();
    engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<RecordingAudioBackend>()));
}

bool InstallOffscreenRenderer(Engine& engine, int width, int height, bool gles) {
    if (width <= 0 || height <= 0) {
        Debug::LogError("An offscreen image needs a positive size");
        return false;
    }
    WindowOptions options;
    options.width = 64;
    options.height = 64;
    options.hidden = true;
    options.vsync = false;
    options.antiAliasing = 0;
    options.gles = gles;
    options.title = "HoldRun (offscreen)";
    std::unique_ptr<Window> window = Window::Open(options);
    if (!window) {
        return false;
    }
    auto surface = std::make_unique<OffscreenSurface>(std::move(window));
    RenderOptions renderOptions;
    renderOptions.offscreenWidth = width;
    renderOptions.offscreenHeight = height;
    auto renderer = std::make_unique<RenderSystem>(surface->GetWindow(), renderOptions);
    if (!renderer->IsReady()) {
        return false;
    }
    engine.AddSystem(std::move(surface));
    engine.AddSystem(std::move(renderer));
    return true;
}

ScriptedInput* GetScriptedInput(Engine& engine) {
    InputSystem* input = engine.GetSystem<InputSystem>();
    return input ? &input->Script() : nullptr;
}

} // namespace engine
