// GameUIManager: the game's UI manager. Its initialisation shows the heads-up display with the
// consent banner, shows the consent window (which closes itself at once once consent was given),
// and listens to the level's end; the win and lose screens open after their delays (m_winScreenDelay,
// m_loseScreenDelay of the tuning record), counted in unscaled time, on the popup layer. A level
// load (restart, retry, continue) closes both screens and cancels their pending delays, so no
// screen of an earlier attempt opens or stays open over the new one. The game manager finds it
// among its children (IGameUIManager) and initialises it on its first frame.
#pragma once

#include "game/GameManager.h"
#include "helpers/IEventListener.h"
#include "helpers/Timer.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/UIPrivacyPolicyBanner.h"

namespace engine {
class Button;
}

namespace game {

class HUD;

class GameUIManager final : public helpers::UIManager, public IGameUIManager, public helpers::IEventListener {
    ENGINE_COMPONENT(GameUIManager, helpers::UIManager)
public:
    static void Reflect(engine::TypeBuilder<GameUIManager>& t);

    engine::AssetRef<engine::Prefab> m_hudPrefab;
    engine::AssetRef<engine::Prefab> m_winScreenPrefab;
    engine::AssetRef<engine::Prefab> m_loseScreenPrefab;
    /// Template of the settings window (a UISettingsWindow), opened from the HUD.
    engine::AssetRef<engine::Prefab> m_settingsWindowPrefab;

    /// The UI manager's instance as the game's, or null before Init.
    static GameUIManager* Instance();
    HUD* m_hud() const { return m_hudRef.Get(); }
    /// The consent banner on the HUD, or null without a banner template.
    helpers::UIPrivacyPolicyBanner* PrivacyPolicyBanner() const { return m_banner.Get(); }

    void Init(helpers::IPrivacyPolicySaveData* privacyPolicySaveData,
              helpers::IPrivacyPolicyIsIngame* privacyPolicyIsIngame, int messageBoxLayer,
              int popupWindowLayer, int blackBackgroundLayer) override;
    /// Opens the settings window on the popup layer, unless it is open already.
    void OpenSettingsWindow();
    void OnLevelCompleted(int level);
    void OnLevelFailed(int level);
    /// A level load beginning: the win and lose screens close and their delays stop.
    void OnEvent(helpers::BaseEvent& baseEvent) override;

    // IGameUIManager
    void InitGameUI(const InitSettings& settings) override;
    engine::Callback<>& WinContinueCallback() override;
    engine::Callback<>& LoseRetryCallback() override;

    /// For players driven by code (the simulation bot): when the win screen (win) or the lose screen
    /// is open, interactable and done with its opening animation, the screen position (pixels,
    /// origin bottom-left) of its button's centre, where a press and release answers it.
    bool TryGetScreenButtonPosition(bool win, engine::Vector2& screenPosition) const;
    /// The centre of a button (screen pixels) when a tap there would press it: its element is shown,
    /// interactable, not closing nor animating, and the button is shown and interactable.
    static bool TryGetTapPosition(const helpers::UIElement* element, const engine::Button* button,
                                  engine::Vector2& screenPosition);
    /// Likewise the centre of a shown "accept all" button of the consent window, while the window is
    /// open and interactable.
    bool TryGetPrivacyPolicyAcceptAllPosition(engine::Vector2& screenPosition) const;
    /// Likewise the centre of the HUD's empty background area for the first touch: a point of the
    /// HUD that no control covers (its centre unless a control is there). False without a HUD.
    bool TryGetHudTouchPosition(engine::Vector2& screenPosition) const;

    const helpers::Timer& WinScreenTimer() const { return m_winScreenTimer; }
    const helpers::Timer& LoseScreenTimer() const { return m_loseScreenTimer; }

    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<HUD> m_hudRef;
    engine::Ref<helpers::UIPrivacyPolicyBanner> m_banner;
    helpers::Timer m_winScreenTimer;
    helpers::Timer m_loseScreenTimer;
    bool m_subscribedToLevel = false;
};

} // namespace game
