// GameHost: starts the game the way every entry point needs it (the executable, the headless sim,
// scenario tests): registers every class, reads the project settings from the content folder,
// creates the engine with the content's scenes and loads the boot scene.
#pragma once

#include "engine/content/ContentSceneSource.h"
#include "engine/core/Engine.h"

#include <memory>
#include <string>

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
    };

    GameHost();
    ~GameHost();

    /// False (with the problems logged) when the content folder has no readable project settings.
    bool Start(const Options& options);
    engine::Engine& Engine() { return *m_engine; }

    /// Registers the classes of every layer with the type registry (idempotent).
    static void RegisterAllTypes();

private:
    std::unique_ptr<engine::ContentSceneSource> m_scenes;
    std::unique_ptr<engine::Engine> m_engine;
};

} // namespace game
