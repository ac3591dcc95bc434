#include "game/GameHost.h"

#include "engine/EngineTypes.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/GameTypes.h"
#include "helpers/HelperTypes.h"

namespace game {

GameHost::GameHost() = default;

GameHost::~GameHost() {
    // The engine's objects go before the scene source they were built from.
    m_engine.reset();
    m_scenes.reset();
}

void GameHost::RegisterAllTypes() {
    engine::RegisterEngineTypes();
    helpers::RegisterHelperTypes();
    RegisterGameTypes();
}

bool GameHost::Start(const Options& options) {
    RegisterAllTypes();
    engine::Application::SetDataPath(options.contentDir);
    engine::Application::SetPersistentDataPath(options.dataDir);
    engine::Assets::SetRoot(options.contentDir);
    engine::ProjectSettings settings;
    if (!engine::LoadProjectSettings("ProjectSettings.json", settings)) {
        engine::Debug::LogError("Cannot start: no project settings in " + options.contentDir);
        return false;
    }
    m_scenes = std::make_unique<engine::ContentSceneSource>(settings.scenes);
    engine::EngineConfig config;
    config.settings = settings;
    config.clock = options.clock;
    config.scenes = m_scenes.get();
    config.randomSeed = options.seed;
    m_engine = std::make_unique<engine::Engine>(std::move(config));
    if (options.firstScene >= 0) {
        m_engine->LoadScene(options.firstScene);
    }
    return true;
}

} // namespace game
