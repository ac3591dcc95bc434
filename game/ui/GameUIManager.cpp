// GameUIManager: the HUD at start-up and the delayed win and lose screens.
#include "game/ui/GameUIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/level/LevelManager.h"
#include "game/ui/HUD.h"
#include "game/ui/UILayer.h"
#include "game/ui/UIWinScreen.h"
#include "helpers/EventManager.h"
#include "helpers/LoadingScenePrefabEvent.h"
#include "helpers/ui/UIPrivacyPolicy.h"

namespace game {

void GameUIManager::Reflect(engine::TypeBuilder<GameUIManager>& t) {
    t.Field("m_hudPrefab", &GameUIManager::m_hudPrefab)
        .Field("m_winScreenPrefab", &GameUIManager::m_winScreenPrefab)
        .Field("m_loseScreenPrefab", &GameUIManager::m_loseScreenPrefab)
        .Field("m_settingsWindowPrefab", &GameUIManager::m_settingsWindowPrefab);
}

// Null when there is no base instance or when it is of another class, so callers such as HUD test
// the result.
GameUIManager* GameUIManager::Instance() {
    return dynamic_cast<GameUIManager*>(UIManager::InstanceBase());
}

// The base is set up before elements are added through it. Then come the HUD, the banner, the
// consent window and last the subscriptions. The banner and the subscriptions are guarded so that
// a repeated call does not add them twice.
void GameUIManager::Init(helpers::IPrivacyPolicySaveData* privacyPolicySaveData,
                         helpers::IPrivacyPolicyIsIngame* privacyPolicyIsIngame, int messageBoxLayer,
                         int popupWindowLayer, int blackBackgroundLayer) {
    UIManager::Init(privacyPolicySaveData, privacyPolicyIsIngame, messageBoxLayer, popupWindowLayer,
                    blackBackgroundLayer);
    // The cast leaves the reference null if the template's element is not a HUD;
    // TryGetHudTouchPosition then returns false.
    m_hudRef = dynamic_cast<HUD*>(ActivateUniqueUIElement(m_hudPrefab.get(), helpers::UILifeTime::Permanent,
                                                          false, int(UILayer::Default)));
    if (m_privacyPolicyBannerPrefab && !m_banner) {
        // On the HUD's layer; named after its template, so it never counts as a popup.
        m_banner = dynamic_cast<helpers::UIPrivacyPolicyBanner*>(AddUIElement(
            m_privacyPolicyBannerPrefab.get(), helpers::UILifeTime::Permanent, false, int(UILayer::Default)));
        if (helpers::UIPrivacyPolicyBanner* banner = m_banner.Get()) {
            banner->Create(nullptr, privacyPolicySaveData);
        }
    }
    if (m_privacyPolicyPrefab) {
        // First start: the player walks the window. Later starts with both consents given: it
        // closes itself at once, which is what finishes the consent step.
        ShowPrivacyPolicy(false, helpers::PrivacyPolicyState::Welcome);
    }
    // The flag pairs this block with OnDestroy, which removes each subscription once; a second
    // round of subscribing would leave one behind.
    if (!m_subscribedToLevel) {
        LevelManager::OnLevelCompleted.Subscribe(this, &GameUIManager::OnLevelCompleted);
        LevelManager::OnLevelFailed.Subscribe(this, &GameUIManager::OnLevelFailed);
        helpers::EventManager::AddListener(*this, helpers::LoadingScenePrefabEvent::ID);
        m_subscribedToLevel = true;
    }
}

// The game's entry to Init, which supplies no in-game query object (nullptr).
void GameUIManager::InitGameUI(const InitSettings& settings) {
    Init(settings.privacyPolicySaveData, nullptr, settings.messageBoxLayer, settings.popupWindowLayer,
         settings.blackBackgroundLayer);
}

// Returns the screen class's static callback by reference, so the game manager can subscribe
// before a win screen has been created.
engine::Callback<>& GameUIManager::WinContinueCallback() {
    return UIWinScreen::OnWinContinue;
}
engine::Callback<>& GameUIManager::LoseRetryCallback() {
    return UILoseScreen::OnLoseRetry;
}

// Starts the delay and nothing more; Update opens the screen when it runs out. The level number is
// not needed, and the delay is read from the tuning record at each completion.
void GameUIManager::OnLevelCompleted(int) {
    m_winScreenTimer.Start(GameManager::Data().m_winScreenDelay, false);
}

void GameUIManager::OnLevelFailed(int) {
    m_loseScreenTimer.Start(GameManager::Data().m_loseScreenDelay, false);
}

void GameUIManager::OnEvent(helpers::BaseEvent& baseEvent) {
    // The id is tested first because the cast is valid for that event type alone. An event with
    // newSceneLoaded set is ignored here; HUD reacts to that one by showing its menu again.
    if (baseEvent.id != helpers::LoadingScenePrefabEvent::ID ||
        static_cast<helpers::LoadingScenePrefabEvent&>(baseEvent).newSceneLoaded) {
        return;
    }
    // The screens belong to the attempt that is being replaced.
    m_winScreenTimer.Stop();
    // Both timers are stopped as well as both screens closed, since the load can come during a
    // delay, when there is no open screen yet but one is still due.
    m_loseScreenTimer.Stop();
    for (const engine::Prefab* screen : {m_winScreenPrefab.get(), m_loseScreenPrefab.get()}) {
        DeactivateUIElement(GetUIElement(screen));
    }
}

// The timers advance before they are tested, so a screen opens in the same frame in which its
// delay runs out.
void GameUIManager::Update() {
    UIManager::Update();
    // Real time: the screens open on time whatever the game's time scale.
    m_winScreenTimer.UpdateUnscaled();
    m_loseScreenTimer.UpdateUnscaled();
    if (m_winScreenTimer.Elapsed()) {
        // Stopped before opening, so that one elapsed delay opens the screen once and not again on
        // the following frames.
        m_winScreenTimer.Stop();
        ActivateUniqueUIElement(m_winScreenPrefab.get(), helpers::UILifeTime::Permanent, false,
                                int(UILayer::PopupWindow));
    }
    if (m_loseScreenTimer.Elapsed()) {
        m_loseScreenTimer.Stop();
        ActivateUniqueUIElement(m_loseScreenPrefab.get(), helpers::UILifeTime::Permanent, false,
                                int(UILayer::PopupWindow));
    }
}

// screenPosition is written just before returning true, so a caller can try several buttons with
// the same variable. A null element or button gives false.
bool GameUIManager::TryGetTapPosition(const helpers::UIElement* element, const engine::Button* button,
                                      engine::Vector2& screenPosition) {
    if (!element || !element->GetGameObject().ActiveInHierarchy() || !element->Interactable() ||
        element->IsClosing()) {
        return false;
    }
    // The animation test applies to windows; for an element of another kind the cast is null and
    // the test is skipped.
    const auto* window = dynamic_cast<const helpers::UIWindow*>(element);
    if (window && window->IsPlayingAnimation()) {
        return false;
    }
    // A null button leaves rect null, and the test of rect comes first, so the button is not
    // dereferenced below.
    auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !button->GetGameObject().ActiveInHierarchy() || !button->IsInteractable()) {
        return false;
    }
    screenPosition = rect->ScreenRect().Center();
    return true;
}

bool GameUIManager::TryGetScreenButtonPosition(bool win, engine::Vector2& screenPosition) const {
    // Looked up by name, whereas OnEvent looks up by template: renaming the screens' elements
    // would make this return false.
    helpers::UIElement* element = GetUIElement(win ? "WinScreen" : "LoseScreen");
    const engine::Button* button = nullptr;
    // The element's class picks the button, not the win flag. If the screen does not exist or has
    // another class, button stays null and TryGetTapPosition refuses it.
    if (auto* w = dynamic_cast<UIWinScreen*>(element)) {
        button = w->m_buttonContinue.Get();
    } else if (auto* l = dynamic_cast<UILoseScreen*>(element)) {
        button = l->m_buttonRetry.Get();
    }
    return TryGetTapPosition(element, button, screenPosition);
}

void GameUIManager::OpenSettingsWindow() {
    // Shown again while open it would count as opening twice and close once.
    const helpers::UIElement* open = GetUIElement(m_settingsWindowPrefab.get());
    // A window that is still closing does not count as open, so a tap on the settings button
    // during that time goes on to activate it again.
    if (open && open->GetGameObject().ActiveSelf() && !open->IsClosing()) {
        return;
    }
    ActivateUniqueUIElement(m_settingsWindowPrefab.get(), helpers::UILifeTime::Permanent, false,
                            int(UILayer::PopupWindow));
}

bool GameUIManager::TryGetPrivacyPolicyAcceptAllPosition(engine::Vector2& screenPosition) const {
    auto* window = dynamic_cast<helpers::UIPrivacyPolicy*>(m_privacyPolicy.Get());
    if (!window || !IsPrivacyPolicyWindowActive()) {
        return false;
    }
    // The button of the page on show: each page has its own.
    for (const auto& ref : window->m_buttonsAcceptAll) {
        // Buttons of hidden pages fail the ActiveInHierarchy test inside, and so does an empty
        // reference; the first button that passes supplies the position.
        if (TryGetTapPosition(window, ref.Get(), screenPosition)) {
            return true;
        }
    }
    return false;
}

bool GameUIManager::TryGetHudTouchPosition(engine::Vector2& screenPosition) const {
    HUD* hud = m_hudRef.Get();
    auto* rect = hud ? hud->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !hud->GetGameObject().ActiveInHierarchy()) {
        return false;
    }
    const engine::Rect r = rect->ScreenRect();
    // The centre, or failing that points down the middle: the first one whose topmost target is
    // the HUD's own background.
    for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f}) {
        // For a HUD at (0, 0) sized 1000 by 2000, the points tried are (500, 1000), (500, 800),
        // (500, 1200), (500, 600) and (500, 1400).
        const engine::Vector2 p{r.x + r.width * 0.5f, r.y + r.height * fy};
        engine::Graphic* hit = engine::EventSystem::RaycastTopmost(p);
        // The game objects are compared by identity. A control's graphic on a child object
        // therefore counts as covering the point, and the next height is tried.
        if (hit && &hit->GetGameObject() == &hud->GetGameObject()) {
            screenPosition = p;
            return true;
        }
    }
    return false;
}

void GameUIManager::OnDestroy() {
    // Skipped if Init never subscribed. Otherwise it undoes the three registrations made there, so
    // that no level event or load event reaches this object after its destruction.
    if (m_subscribedToLevel) {
        LevelManager::OnLevelCompleted.Unsubscribe(this, &GameUIManager::OnLevelCompleted);
        LevelManager::OnLevelFailed.Unsubscribe(this, &GameUIManager::OnLevelFailed);
        helpers::EventManager::RemoveListener(*this, helpers::LoadingScenePrefabEvent::ID);
        m_subscribedToLevel = false;
    }
    UIManager::OnDestroy();
}

} // namespace game
