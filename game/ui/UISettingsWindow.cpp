// UISettingsWindow: the settings toggles and the quality level, saved as they change; the privacy
// button; the pause while a level is played.
#include "game/ui/UISettingsWindow.h"

#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "helpers/TimeScaleManager.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/audio/BaseSoundNames.h"
#include "helpers/ui/UIManager.h"

#include <algorithm>

namespace game {

void UISettingsWindow::Reflect(engine::TypeBuilder<UISettingsWindow>& t) {
    t.Field("m_toggleSound", &UISettingsWindow::m_toggleSound)
        .Field("m_toggleMusic", &UISettingsWindow::m_toggleMusic)
        .Field("m_toggleVibration", &UISettingsWindow::m_toggleVibration)
        .Field("m_buttonGraphics", &UISettingsWindow::m_buttonGraphics)
        .Field("m_textGraphics", &UISettingsWindow::m_textGraphics)
        .Field("m_buttonPrivacy", &UISettingsWindow::m_buttonPrivacy)
        .Field("m_buttonsClose", &UISettingsWindow::m_buttonsClose);
}

// Pairs each toggle with its handler, so Awake and OnDestroy walk the same list and every
// subscription has its match. A toggle that isn't set comes back as null, which both callers skip.
// Another toggle needs an entry here, a larger array size and a row in ShowSettings.
std::array<std::pair<engine::Toggle*, UISettingsWindow::ToggleHandler>, 3> UISettingsWindow::Toggles() const {
    return {{{m_toggleSound.Get(), &UISettingsWindow::OnSoundChanged},
             {m_toggleMusic.Get(), &UISettingsWindow::OnMusicChanged},
             {m_toggleVibration.Get(), &UISettingsWindow::OnVibrationChanged}}};
}

void UISettingsWindow::Awake() {
    UIWindow::Awake();
    for (const auto& [toggle, handler] : Toggles()) {
        if (toggle) {
            toggle->valueChanged.Subscribe(this, handler);
        }
    }
    // Lets OnDestroy skip the unsubscribing when Awake never ran.
    m_subscribedToToggles = true;
    // The buttons are part of the window and go with it, so the listeners never outlive it.
    if (engine::Button* button = m_buttonGraphics.Get()) {
        button->OnClick().AddListener([this] { OnClickedGraphics(); });
    }
    if (engine::Button* button = m_buttonPrivacy.Get()) {
        button->OnClick().AddListener([this] { OnClickedPrivacy(); });
    }
    for (const auto& ref : m_buttonsClose) {
        if (engine::Button* button = ref.Get()) {
            button->OnClick().AddListener([this] { OnClickedClose(); });
        }
    }
}

void UISettingsWindow::OnDestroy() {
    // Covers a window destroyed while it still holds the pause; after OnDisable has released it,
    // this does nothing.
    ReleasePause();
    if (m_subscribedToToggles) {
        // The toggles may outlive the window when they sit outside it.
        for (const auto& [toggle, handler] : Toggles()) {
            if (toggle) {
                toggle->valueChanged.Unsubscribe(this, handler);
            }
        }
        m_subscribedToToggles = false;
    }
}

void UISettingsWindow::OnEnable() {
    UIWindow::OnEnable();
    // Runs on every enable, so the controls pick up settings that changed while the window was
    // closed.
    ShowSettings();
    // Opened in play, the level waits: nothing runs on under the window.
    const LevelManager* level = LevelManager::Instance();
    // The flag keeps this window to one Pause at a time. Opened while the level is in another
    // state, it takes none, and ReleasePause then has nothing to undo.
    if (!m_pausedLevel && level && level->m_state() == LevelState::Playing) {
        helpers::TimeScaleManager::Pause();
        m_pausedLevel = true;
    }
}

void UISettingsWindow::OnDisable() {
    ReleasePause();
    UIWindow::OnDisable();
}

void UISettingsWindow::ReleasePause() {
    if (m_pausedLevel) {
        // OnDisable and OnDestroy can both get here for one opening; clearing the flag makes the
        // second call a no-op, so each Pause gets exactly one Unpause.
        m_pausedLevel = false;
        helpers::TimeScaleManager::Unpause();
    }
}

void UISettingsWindow::ShowSettings() {
    const SaveDataManager* save = GameManager::SaveDataManager();
    if (!save) {
        return;
    }
    const Settings& settings = save->Data().m_settings;
    const std::pair<engine::Toggle*, bool> toggles[] = {{m_toggleSound.Get(), settings.sfxOn},
                                                        {m_toggleMusic.Get(), settings.musicOn},
                                                        {m_toggleVibration.Get(), settings.vibration}};
    for (const auto& [toggle, on] : toggles) {
        if (toggle) {
            // A notifying setter would call the toggle's handler, which saves, plays the sound and
            // comes back here through ChangeSettings.
            toggle->SetIsOnWithoutNotify(on);
        }
    }
    if (engine::Text* label = m_textGraphics.Get()) {
        const auto& levels = engine::ProjectSettings::Current().qualityLevels;
        // The saved index may not fit the level list: with 3 levels, 7 shows level 2 and -1 shows
        // level 0. With no levels the upper bound would be -1, below the lower one, which
        // std::clamp doesn't allow, so it is raised to 0 and the label is left blank.
        const int index = std::clamp(settings.graphicsQuality, 0, std::max(int(levels.size()) - 1, 0));
        label->SetText(levels.empty() ? std::string() : levels[size_t(index)].name);
    }
}

// Edits the settings in place, saves them, then refreshes the controls, so the quality label shows
// the new level. Without save data the change is dropped.
template <class Change> void UISettingsWindow::ChangeSettings(Change change) {
    SaveDataManager* save = GameManager::SaveDataManager();
    if (!save) {
        return;
    }
    change(save->Data().m_settings);
    save->Save();
    ShowSettings();
}

void UISettingsWindow::PlayToggleSound() {
    // After the change: switching the sound off is silent, switching it on is heard.
    helpers::BaseAudioManager2D::Play(helpers::BaseSoundNames::toggle);
}

void UISettingsWindow::OnSoundChanged(bool on) {
    ChangeSettings([on](Settings& s) { s.sfxOn = on; });
    PlayToggleSound();
}

void UISettingsWindow::OnMusicChanged(bool on) {
    ChangeSettings([on](Settings& s) { s.musicOn = on; });
    PlayToggleSound();
}

void UISettingsWindow::OnVibrationChanged(bool on) {
    ChangeSettings([on](Settings& s) { s.vibration = on; });
    PlayToggleSound();
}

void UISettingsWindow::OnClickedGraphics() {
    const int count = int(engine::ProjectSettings::Current().qualityLevels.size());
    // An empty list would break both the clamp range and the modulo below.
    if (count <= 0) {
        return;
    }
    // The game manager applies the saved level on its next frame.
    ChangeSettings([count](Settings& s) {
        // Steps to the next level and wraps: with 3 levels, 0, 1, 2, then 0 again. Clamping first
        // starts from the level the label shows, so a saved 7 counts as 2 and moves on to 0.
        s.graphicsQuality = (std::clamp(s.graphicsQuality, 0, count - 1) + 1) % count;
    });
}

void UISettingsWindow::OnClickedPrivacy() {
    if (helpers::UIManager* manager = helpers::UIManager::InstanceBase()) {
        manager->ShowPrivacyPolicy(true, helpers::PrivacyPolicyState::DataSettingsManager);
    }
}

void UISettingsWindow::OnClickedClose() {
    if (helpers::UIManager* manager = helpers::UIManager::InstanceBase()) {
        // The pause isn't released here; that happens in OnDisable, whichever way the window is
        // disabled.
        manager->DeactivateUIElement(this);
    }
}

} // namespace game
