// The win and lose screens: their button closes the screen, then raises the static callback.
#include "game/ui/UIWinScreen.h"

#include "engine/sdk/AdsSdk.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/ui/GameUIManager.h"

namespace game {

engine::Callback<> UIWinScreen::OnWinContinue;
engine::Callback<> UILoseScreen::OnLoseRetry;

namespace {
/// What both screens' buttons do: close the screen (kept for reuse), then tell the game.
void CloseThenRaise(helpers::UIWindow& screen, engine::Callback<>& callback) {
    // Closing comes first, so handlers of the callback find this screen already told to close.
    // Without a UI manager the callback is still raised, so the game is not left waiting on the
    // button.
    if (GameUIManager* manager = GameUIManager::Instance()) {
        manager->DeactivateUIElement(&screen);
    }
    callback.Invoke();
}
} // namespace

void UIWinScreen::Reflect(engine::TypeBuilder<UIWinScreen>& t) {
    t.Field("m_buttonContinue", &UIWinScreen::m_buttonContinue)
        .Field("m_buttonWatchVideo", &UIWinScreen::m_buttonWatchVideo)
        .Method("OnClickedContinue", &UIWinScreen::OnClickedContinue);
}

void UIWinScreen::Awake() {
    helpers::UIWindow::Awake();
    if (engine::Button* button = m_buttonContinue.Get()) {
        // Added in Awake rather than OnEnable, so reopening the kept screen does not stack a
        // second listener and run the click twice.
        button->OnClick().AddListener([this] { OnClickedContinue(); });
    }
    if (engine::Button* button = m_buttonWatchVideo.Get()) {
        button->OnClick().AddListener([this] { OnClickedWatchVideo(); });
    }
}

void UIWinScreen::OnEnable() {
    helpers::UIWindow::OnEnable();
    // Each opening is a new win, whose coins may be multiplied once.
    m_videoRewarded = false;
    // A null m_sdk means not subscribed, which keeps the handlers from being added twice. If there
    // is no SDK yet, the next opening tries again.
    if (engine::IAdsSdk* sdk = engine::IAdsSdk::Get(); sdk && !m_sdk) {
        sdk->OnAdLoaded.Subscribe(this, &UIWinScreen::OnAdLoaded);
        sdk->OnAdClosed.Subscribe(this, &UIWinScreen::OnAdClosed);
        m_sdk = sdk;
    }
    // Runs after the flag is cleared, and also covers an ad that finished loading before this
    // screen subscribed.
    RefreshWatchVideoButton();
}

void UIWinScreen::OnDisable() {
    // m_sdk is a plain pointer, so it is used only while it is still the current SDK; one that has
    // been replaced may no longer exist. It is cleared either way, so the next opening subscribes
    // afresh.
    if (m_sdk && engine::IAdsSdk::Get() == m_sdk) {
        m_sdk->OnAdLoaded.Unsubscribe(this, &UIWinScreen::OnAdLoaded);
        m_sdk->OnAdClosed.Unsubscribe(this, &UIWinScreen::OnAdClosed);
    }
    m_sdk = nullptr;
    helpers::UIWindow::OnDisable();
}

void UIWinScreen::OnAdLoaded(engine::AdFormat format) {
    if (format == engine::AdFormat::Rewarded) {
        RefreshWatchVideoButton();
    }
}

// The format is not checked: the close of any ad re-evaluates the offer.
void UIWinScreen::OnAdClosed(engine::AdFormat, const std::string&) {
    RefreshWatchVideoButton();
}

void UIWinScreen::RefreshWatchVideoButton() {
    engine::Button* button = m_buttonWatchVideo.Get();
    if (!button) {
        return;
    }
    GameAdTimeManager* ads = GameAdTimeManager::Instance();
    button->GetGameObject().SetActive(!m_videoRewarded && ads && ads->CanOfferRewardedVideo());
}

void UIWinScreen::OnClickedContinue() {
    CloseThenRaise(*this, OnWinContinue);
}

void UIWinScreen::OnClickedWatchVideo() {
    GameAdTimeManager* ads = GameAdTimeManager::Instance();
    if (m_videoRewarded || !ads) {
        return;
    }
    // The callback can run after this screen is gone, so it holds a Ref and tests it instead of
    // capturing this. The coins are multiplied even when the screen no longer exists.
    engine::Ref<UIWinScreen> self = this;
    const bool shown = ads->ShowRewardedVideo([self] {
        // Watched to its end: this win's reward is taken, whether the coins were still to multiply.
        if (UIWinScreen* screen = self.Get()) {
            screen->m_videoRewarded = true;
        }
        if (GameManager* manager = GameManager::Instance()) {
            manager->MultiplyLastWinCoins(3);
        }
    });
    if (shown) {
        // Shown again (or not) when the video closes.
        if (engine::Button* button = m_buttonWatchVideo.Get()) {
            // Hidden at once so that a second click cannot ask for another video while this one is
            // up.
            button->GetGameObject().SetActive(false);
        }
    } else {
        // The request was refused although the button was visible, so its state is brought up to
        // date with what can be offered now.
        RefreshWatchVideoButton();
    }
}

void UILoseScreen::Reflect(engine::TypeBuilder<UILoseScreen>& t) {
    t.Field("m_buttonRetry", &UILoseScreen::m_buttonRetry)
        .Method("OnClickedRetry", &UILoseScreen::OnClickedRetry);
}

void UILoseScreen::Awake() {
    helpers::UIWindow::Awake();
    if (engine::Button* button = m_buttonRetry.Get()) {
        button->OnClick().AddListener([this] { OnClickedRetry(); });
    }
}

void UILoseScreen::OnClickedRetry() {
    CloseThenRaise(*this, OnLoseRetry);
}

} // namespace game
