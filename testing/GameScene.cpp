/*
 * Builds a headless game in three steps that have to run in order: CreateGameEngine,
 * InstantiateGameScene, LoadOnlyLevel. The first sets up types, assets and systems, the second
 * puts the game manager and camera into the scene, and the third reaches the level loader through
 * that game manager.
 */
#include "testing/GameScene.h"
#include "testing/AssetOrNull.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/camera/CameraPoint.h"
#include "game/level/LevelManager.h"
#include "helpers/ScenePrefabManager.h"

namespace testing_support {

std::unique_ptr<engine::Engine> CreateGameEngine(const std::string& contentDir) {
    game::GameHost::RegisterAllTypes();
    engine::Assets::SetRoot(contentDir);
    engine::EngineConfig config;
    // Refused settings are reported: the fixtures fail on any reported content problem.
    static_cast<void>(engine::LoadProjectSettings("ProjectSettings.json", config.settings));
    // The config is moved into the engine here, so the project settings have to be in it by now.
    auto engine = std::make_unique<engine::Engine>(std::move(config));
    engine->AddSystem(std::make_unique<engine::InputSystem>()).Script();
    engine->AddSystem(std::make_unique<engine::PhysicsWorld>());
    engine->AddSystem(std::make_unique<engine::AnimationSystem>());
    engine->AddSystem(std::make_unique<engine::TweenSystem>());
    return engine;
}

game::GameCamera* InstantiateGameScene() {
    std::unique_ptr<engine::GameObject> manager = engine::GameObject::CreateDetached("GameManager");
    auto* gm = manager->AddComponent<game::GameManager>();
    // A failed load leaves null here instead of stopping the setup.
    gm->m_data = testing_support::AssetOrNull(
        engine::Assets::Load<game::GameManagerData>("data/GameManagerData.asset.json"));
    manager->AddComponent<helpers::ScenePrefabManager>();
    // Instantiate puts a copy into the scene. The detached template is destroyed when this
    // function returns, so pointers such as gm must not be kept.
    engine::Instantiate(*manager);

    std::unique_ptr<engine::GameObject> camera = engine::GameObject::CreateDetached("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<game::GameCamera>();
    return engine::Instantiate(*camera)->GetComponent<game::GameCamera>();
}

game::LevelManager* LoadOnlyLevel(engine::Engine& engine, const engine::AssetRef<engine::Prefab>& prefab) {
    helpers::ScenePrefabManager* levels = game::GameManager::ScenePrefabManager();
    // Replacing the whole list makes index 0 the given prefab.
    levels->m_scenePrefabs = {prefab};
    levels->Load(0);
    engine.StepFrames(1);
    return game::LevelManager::Instance();
}

} // namespace testing_support
