// The game scene's root as content makes it, for the UI tests: the game manager with the content's
// tuning record and three levels, the UI canvas template among its children, and a main camera.
// The engine, the content root and the persistent data folder must be set up already. Unless asked
// otherwise, the player has been through the consent window before, as on any later start: the
// window closes itself at once and the screens are seen as they are.
#pragma once

#include "testing/AssetOrNull.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameManager.h"
#include "game/save/SaveDataManager.h"
#include "helpers/EventManager.h"
#include "helpers/ScenePrefabManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace game_ui_test {

/// Stores, in the data folder's save record, that the player has seen the consent window and given
/// both consents; the record's other values stay as they are.
inline void GiveConsentBeforeTheStart() {
    game::SaveDataManager save;
    save.Create();
    save.Load();
    save.SetHasSeenPrivacyPolicy(true);
    save.SetHasUserConsentAnalytics(true);
    save.SetHasUserConsentAdvertising(true);
    save.Save();
}

inline void BuildGameScene(bool consentGivenBefore = true) {
    using namespace engine;
    if (consentGivenBefore) {
        GiveConsentBeforeTheStart();
    }
    auto manager = GameObject::CreateDetached("GameManager");
    auto* gm = manager->AddComponent<game::GameManager>();
    gm->m_data =
        testing_support::AssetOrNull(Assets::Load<game::GameManagerData>("data/GameManagerData.asset.json"));
    auto* levels = manager->AddComponent<helpers::ScenePrefabManager>();
    for (int i = 0; i < 3; ++i) {
        levels->m_scenePrefabs.push_back(testing_support::AssetOrNull(
            Assets::Load<Prefab>("levels/Level_" + std::to_string(i) + ".prefab.json")));
    }
    auto canvas = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/UICanvas.prefab.json"));
    ASSERT_TRUE(canvas && canvas->Root());
    manager->AdoptChild(CloneDetached(*canvas->Root()));
    for (const auto& e : Assets::TakeErrors()) {
        ADD_FAILURE() << e.ToString();
    }
    Instantiate(*manager);
    auto camera = GameObject::CreateDetached("Main Camera");
    camera->SetTag("MainCamera");
    auto* cam = camera->AddComponent<Camera>();
    cam->m_clearFlags = CameraClearFlags::SolidColor;
    cam->m_backgroundColor = Color(0.25f, 0.45f, 0.75f, 1.f);
    Instantiate(*camera);
}

/// The game on a headless engine (input, physics, animation, tweens) in a 540 x 960 screen, with the
/// shipped content and its settings, the persistent data in dataDir, and the game's scene built.
inline std::unique_ptr<engine::Engine> LaunchGame(const std::string& dataDir,
                                                  bool consentGivenBefore = true) {
    using namespace engine;
    helpers::EventManager::ResetForTests();
    Assets::SetRoot(HOLDRUN_CONTENT_DIR);
    Application::SetPersistentDataPath(dataDir);
    Screen::SetSize(540, 960);
    EngineConfig config;
    // The shipped settings load: the runner template tests assert it.
    static_cast<void>(LoadProjectSettings("ProjectSettings.json", config.settings));
    auto engine = std::make_unique<Engine>(std::move(config));
    engine->AddSystem(std::make_unique<InputSystem>());
    engine->AddSystem(std::make_unique<PhysicsWorld>());
    engine->AddSystem(std::make_unique<AnimationSystem>());
    engine->AddSystem(std::make_unique<TweenSystem>());
    BuildGameScene(consentGivenBefore);
    return engine;
}

/// The game goes away at once, as when it is quit or killed: only what it saved remains.
inline void QuitGame(std::unique_ptr<engine::Engine>& engine) {
    engine::Time::SetTimeScale(1.f);
    engine.reset();
    engine::Input::Reset();
    helpers::EventManager::ResetForTests();
    engine::Assets::ClearCache();
}

} // namespace game_ui_test
