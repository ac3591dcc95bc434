// UISettingsWindow: the game's settings, opened from the HUD's gear button: toggles for sound,
// music and vibration and a button that steps through the project's quality levels (shown by name),
// each written to the save record's Settings and saved at once, a button that opens the consent
// window on its toggle page, and close buttons. A popup window; opened while a level is played it
// pauses the level (a counted pause of the time scale) until it is closed.
#pragma once

#include "helpers/ui/UIWindow.h"

#include <array>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Text;
class Toggle;
} // namespace engine

namespace game {

struct Settings;

class UISettingsWindow final : public helpers::UIWindow {
    ENGINE_COMPONENT(UISettingsWindow, helpers::UIWindow)
public:
    static void Reflect(engine::TypeBuilder<UISettingsWindow>& t);

    engine::Ref<engine::Toggle> m_toggleSound;
    engine::Ref<engine::Toggle> m_toggleMusic;
    engine::Ref<engine::Toggle> m_toggleVibration;
    /// Steps to the next quality level (after the last, the first).
    engine::Ref<engine::Button> m_buttonGraphics;
    /// Shows the name of the quality level in use.
    engine::Ref<engine::Text> m_textGraphics;
    engine::Ref<engine::Button> m_buttonPrivacy;
    std::vector<engine::Ref<engine::Button>> m_buttonsClose;

    /// Whether the window holds the level paused.
    bool PausesLevel() const { return m_pausedLevel; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    using ToggleHandler = void (UISettingsWindow::*)(bool);
    /// The three settings toggles with their handlers.
    std::array<std::pair<engine::Toggle*, ToggleHandler>, 3> Toggles() const;
    void OnSoundChanged(bool on);
    void OnMusicChanged(bool on);
    void OnVibrationChanged(bool on);
    void OnClickedGraphics();
    void OnClickedPrivacy();
    void OnClickedClose();
    /// Changes the record's settings with change, saves, and shows the result.
    template <class Change> void ChangeSettings(Change change);
    static void PlayToggleSound();
    /// The controls from the save record, without notifications.
    void ShowSettings();
    void ReleasePause();

    bool m_subscribedToToggles = false;
    bool m_pausedLevel = false;
};

} // namespace game
