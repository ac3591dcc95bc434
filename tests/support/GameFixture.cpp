#include "GameFixture.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/camera/CameraPoint.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/EventManager.h"
#include "helpers/ScenePrefabManager.h"

namespace testing_support {

void GameFixture::SetUp() {
    game::GameHost::RegisterAllTypes();
    helpers::EventManager::ResetForTests();
    engine::Assets::SetRoot(HOLDRUN_TEST_DATA_DIR);
    // The game manager reads and writes its save file: never the developer's own.
    engine::Application::SetPersistentDataPath(m_dataDir.string());
    engine::EngineConfig config;
    engine::LoadProjectSettings("ProjectSettings.json", config.settings);
    ASSERT_TRUE(engine::Assets::TakeErrors().empty());
    m_engine = std::make_unique<engine::Engine>(std::move(config));
    m_input = &m_engine->AddSystem(std::make_unique<engine::InputSystem>()).Script();
    m_engine->AddSystem(std::make_unique<engine::PhysicsWorld>());
    m_engine->AddSystem(std::make_unique<engine::AnimationSystem>());
    m_engine->AddSystem(std::make_unique<engine::TweenSystem>());

    // The game scene's own objects, built as templates and copied in as the scene would be.
    std::unique_ptr<engine::GameObject> manager = engine::GameObject::CreateDetached("GameManager");
    auto* gm = manager->AddComponent<game::GameManager>();
    gm->m_data = engine::Assets::Load<game::GameManagerData>("data/GameManagerData.asset.json");
    ASSERT_TRUE(gm->m_data);
    manager->AddComponent<helpers::ScenePrefabManager>();
    engine::Instantiate(*manager);

    std::unique_ptr<engine::GameObject> camera = engine::GameObject::CreateDetached("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<game::GameCamera>();
    m_camera = engine::Instantiate(*camera)->GetComponent<game::GameCamera>();
}

void GameFixture::TearDown() {
    m_engine.reset();
    helpers::EventManager::ResetForTests();
    engine::Assets::ClearCache();
    engine::Application::SetPersistentDataPath("");
}

game::LevelManager& GameFixture::LoadLevel(const std::string& path) {
    helpers::ScenePrefabManager* levels = game::GameManager::ScenePrefabManager();
    auto prefab = engine::Assets::Load<engine::Prefab>(path);
    EXPECT_TRUE(prefab && prefab->root()) << path;
    const auto errors = engine::Assets::TakeErrors();
    for (const auto& e : errors) {
        ADD_FAILURE() << e.ToString();
    }
    levels->m_scenePrefabs = {prefab};
    levels->Load(0);
    Frames(1);
    return Level();
}

game::LevelManager& GameFixture::Level() {
    game::LevelManager* level = game::LevelManager::Instance();
    EXPECT_NE(level, nullptr);
    return *level;
}

void GameFixture::Hold() {
    m_input->PointerDown({270, 480});
}
void GameFixture::Release() {
    m_input->PointerUp();
}
void GameFixture::StartGameplay() {
    Level().StartGameplay();
}

game::GameManagerData& GameFixture::Data() {
    return *game::GameManager::Instance()->m_data;
}

game::Mover* GameFixture::PlayerMover() {
    game::Player* player = Level().m_player();
    return player ? player->m_mover() : nullptr;
}

game::Mover* GameFixture::FindMover(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<game::Mover>() : nullptr;
}

} // namespace testing_support
