// GameHost: starts the game the way every entry point needs it (the executable, the headless sim,
// scenario tests): registers every class, reads the project settings from the content folder,
// creates the engine with the content's scenes, the local social, analytics and ads SDKs and the
// backends the options name, and loads the boot scene.
#pragma once

#include "engine/content/ContentSceneSource.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"

#include <memory>
#include <string>

namespace engine {
class LocalAnalyticsSdk;
}

namespace game {

class GameHost {
public:
    struct Options {
        std::string contentDir;
        /// Persistent data folder; empty: the platform's default.
        std::string dataDir;
        uint32_t seed = 1;
        /// Null: the engine's own simulated clock.
        engine::IClock* clock = nullptr;
        /// Build index of the first scene; -1 loads none.
        int firstScene = 0;
        /// The platform services installed before the first scene loads. With any of them the
        /// engine also gets its simulation services (physics, animation, tweens):
        ///   None:      nothing (the caller installs what it needs);
        ///   Headless:  scripted input and the recording audio backend, nothing drawn;
        ///   Windowed:  the SDL window with its GL renderer, SDL input and the mixer's audio device;
        ///   Offscreen: Headless plus a renderer drawing into an image of offscreenWidth × offscreenHeight.
        enum class Backends { None, Headless, Windowed, Offscreen };
        Backends backends = Backends::None;
        engine::WindowOptions window;
        int offscreenWidth = 540;
        int offscreenHeight = 960;
    };

    GameHost();
    ~GameHost();

    /// False (with the problems logged) when the content folder has no readable project settings,
    /// when they are refused (see LoadProjectSettings), or when a first scene is to be loaded and the
    /// scene list lacks the game's boot and game scenes.
    bool Start(const Options& options);
    engine::Engine& Engine() { return *m_engine; }

    /// Registers the classes of every layer with the type registry (idempotent).
    static void RegisterAllTypes();

private:
    std::unique_ptr<engine::ContentSceneSource> m_scenes;
    std::unique_ptr<engine::Engine> m_engine;
    /// Outlives the engine so that its last buffered events are written when the host goes.
    std::unique_ptr<engine::LocalAnalyticsSdk> m_analytics;
};

} // namespace game
