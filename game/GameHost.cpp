#include "game/GameHost.h"

#include "engine/EngineTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Backends.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdk/AdsSdk.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameTypes.h"
#include "game/check/ProjectChecks.h"
#include "helpers/HelperTypes.h"

namespace game {

GameHost::GameHost() = default;

GameHost::~GameHost() {
    // The engine's objects go before the scene source they were built from.
    m_engine.reset();
    m_scenes.reset();
    m_analytics.reset();
}

namespace {

bool InstallBackends(engine::Engine& engine, const GameHost::Options& options) {
    using Backends = GameHost::Options::Backends;
    switch (options.backends) {
    case Backends::None:
        return true;
    case Backends::Headless:
        engine::InstallHeadlessBackends(engine);
        break;
    case Backends::Windowed:
        if (!engine::InstallWindowedBackends(engine, options.window)) {
            return false;
        }
        break;
    case Backends::Offscreen:
        engine::InstallHeadlessBackends(engine);
        if (!engine::InstallOffscreenRenderer(engine, options.offscreenWidth, options.offscreenHeight)) {
            return false;
        }
        break;
    }
    const engine::PhysicsWorld& world = engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
    engine.AddSystem(std::make_unique<engine::AnimationSystem>());
    engine.AddSystem(std::make_unique<engine::TweenSystem>());
    if (engine::RenderSystem* renderer = engine.GetSystem<engine::RenderSystem>()) {
        // The debug lines (F3, or the screenshot command's option) show the physics world's
        // collider outlines and trigger volumes. The renderer goes before the world does.
        renderer->SetDebugLineSource(
            [&world](engine::DebugLineList& lines) { world.CollectDebugLines(lines); });
    }
    return true;
}

} // namespace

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
    // The reasons are logged as they are found (see above in the log).
    if (!engine::LoadProjectSettings(kProjectSettingsPath, settings)) {
        engine::Debug::LogError("Cannot start: the project settings in " + options.contentDir +
                                " are missing or refused (see above)");
        return false;
    }
    if (const std::string problem = SceneListProblem(settings); options.firstScene >= 0 && !problem.empty()) {
        engine::Debug::LogError("Cannot start: " + problem);
        return false;
    }
    m_scenes = std::make_unique<engine::ContentSceneSource>(settings.scenes);
    engine::EngineConfig config;
    config.settings = settings;
    config.clock = options.clock;
    config.scenes = m_scenes.get();
    config.randomSeed = options.seed;
    m_engine = std::make_unique<engine::Engine>(std::move(config));
    // The social SDK completes its initialisation in its frame hook, so the engine owns it.
    engine::ISocialSdk::Install(&m_engine->AddSystem(std::make_unique<engine::LocalSocialSdk>()));
    // So do the ads: loads complete and the test ad counts down in its frame hook.
    engine::IAdsSdk::Install(&m_engine->AddSystem(std::make_unique<engine::LocalAdsSdk>()));
    m_analytics = std::make_unique<engine::LocalAnalyticsSdk>();
    engine::IAnalyticsSdk::Install(m_analytics.get());
    if (!InstallBackends(*m_engine, options)) {
        engine::Debug::LogError("Cannot start: the platform backends could not be installed");
        return false;
    }
    if (options.firstScene >= 0) {
        m_engine->LoadScene(options.firstScene);
    }
    return true;
}

} // namespace game
