// HUD: level label from the save record, menu objects, first touch and restart.
#include "game/ui/HUD.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/ui/GameUIManager.h"
#include "helpers/EventManager.h"
#include "helpers/LoadingScenePrefabEvent.h"

namespace game {

void HUD::Reflect(engine::TypeBuilder<HUD>& t) {
    t.Field("m_textLevel", &HUD::m_textLevel)
        .Field("m_levelFormat", &HUD::m_levelFormat)
        .Field("m_menuObjs", &HUD::m_menuObjs)
        .Field("m_buttonRestart", &HUD::m_buttonRestart)
        .Field("m_buttonSettings", &HUD::m_buttonSettings)
        .Method("OnNothingDown", &HUD::OnNothingDown)
        .Method("OnClickedRestart", &HUD::OnClickedRestart)
        .Method("SetMenuEnabled", &HUD::SetMenuEnabled);
}

void HUD::Awake() {
    helpers::EventManager::AddListener(*this, helpers::LoadingScenePrefabEvent::ID);
    if (engine::Button* restart = m_buttonRestart.Get()) {
        // The button is part of the HUD and goes with it, so the listener never outlives this.
        restart->OnClick().AddListener([this] { OnClickedRestart(); });
    }
    if (engine::Button* settings = m_buttonSettings.Get()) {
        settings->OnClick().AddListener([this] { OnClickedSettings(); });
    }
}

void HUD::OnDestroy() {
    helpers::EventManager::RemoveListener(*this, helpers::LoadingScenePrefabEvent::ID);
}

void HUD::Update() {
    const SaveDataManager* save = GameManager::SaveDataManager();
    engine::Text* label = m_textLevel.Get();
    if (!label || !save) {
        return;
    }
    // The label follows the save record; the text is made again only when the count changes.
    const int count = save->Data().m_levelCount;
    if (count != m_shownLevelCount || m_levelFormat != m_shownFormat) {
        m_shownLevelCount = count;
        m_shownFormat = m_levelFormat;
        label->SetText(engine::Format(m_levelFormat, count + 1));
    }
}

void HUD::SetMenuEnabled(bool on) {
    for (const auto& obj : m_menuObjs) {
        if (engine::GameObject* go = obj.Get()) {
            go->SetActive(on);
        }
    }
}

void HUD::OnNothingDown() {
    // Under an open modal element the HUD is not interactable: its background, which is no
    // button, must not start the level either.
    if (!Interactable()) {
        return;
    }
    // Nor through the margins of an open popup window (the consent or the settings window), whose
    // dimming background lies below the HUD.
    if (const helpers::UIManager* ui = helpers::UIManager::InstanceBase(); ui && ui->PopupWindowCount() > 0) {
        return;
    }
    SetMenuEnabled(false);
    if (LevelManager* level = LevelManager::Instance()) {
        level->StartGameplay();
    }
}

void HUD::OnClickedRestart() {
    if (GameManager* manager = GameManager::Instance()) {
        manager->RestartLevel();
    }
}

void HUD::OnClickedSettings() {
    if (GameUIManager* ui = GameUIManager::Instance()) {
        ui->OpenSettingsWindow();
    }
}

void HUD::OnEvent(helpers::BaseEvent& baseEvent) {
    if (baseEvent.id == helpers::LoadingScenePrefabEvent::ID &&
        static_cast<helpers::LoadingScenePrefabEvent&>(baseEvent).newSceneLoaded) {
        SetMenuEnabled(true);
    }
}

} // namespace game
