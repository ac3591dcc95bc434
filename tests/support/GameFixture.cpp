/*
 * Builds a game scene on a fresh engine for a test and takes it down again, with helpers that load
 * a level, press the scripted input and look up movers. The helpers go through the game's global
 * instances, so they need a completed SetUp, and those that use Level() need a loaded level too.
 */
#include "GameFixture.h"
#include "testing/AssetOrNull.h"
#include "testing/GameScene.h"

#include "engine/content/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Backends.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/EventManager.h"

namespace testing_support {

void GameFixture::SetUp() {
    helpers::EventManager::ResetForTests();
    // The game manager reads and writes its save file: never the developer's own.
    engine::Application::SetPersistentDataPath(m_dataDir.string());
    m_engine = CreateGameEngine(HOLDRUN_TEST_DATA_DIR);
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(engine::Assets::TakeErrors().empty());
    m_input = engine::GetScriptedInput(*m_engine);
    m_camera = InstantiateGameScene();
    // Data() dereferences both pointers without a check of its own.
    ASSERT_TRUE(game::GameManager::Instance() && game::GameManager::Instance()->m_data);
}

void GameFixture::TearDown() {
    // The engine goes first, while the data path still points at the scratch folder, so a save
    // during its destruction would land there.
    m_engine.reset();
    helpers::EventManager::ResetForTests();
    engine::Assets::ClearCache();
    engine::Application::SetPersistentDataPath("");
}

game::LevelManager& GameFixture::LoadLevel(const std::string& path) {
    auto prefab = testing_support::AssetOrNull(engine::Assets::Load<engine::Prefab>(path));
    EXPECT_TRUE(prefab && prefab->Root()) << path;
    const auto errors = engine::Assets::TakeErrors();
    // Load errors fail the test even when the prefab has a root.
    for (const auto& e : errors) {
        ADD_FAILURE() << e.ToString();
    }
    LoadOnlyLevel(*m_engine, prefab);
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
    // Null means either that no object has this name or that the one found has no Mover.
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<game::Mover>() : nullptr;
}

} // namespace testing_support
