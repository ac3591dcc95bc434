// The game scene's root as content makes it, for the UI tests: the game manager with the content's
// tuning record and three levels, the UI canvas template among its children, and a main camera.
// The engine, the content root and the persistent data folder must be set up already. Unless asked
// otherwise, the player has been through the consent window before, as on any later start: the
// window closes itself at once and the screens are seen as they are.
#pragma once

#include "testing/AssetOrNull.h"

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "game/save/SaveDataManager.h"
#include "helpers/ScenePrefabManager.h"

#include <gtest/gtest.h>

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

} // namespace game_ui_test
