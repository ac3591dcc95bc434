/*
 * Keeps a running coin figure while the label is enabled. Enabling sets it to the manager's latest
 * win, and later gains reported by the coin event are added to it. Both paths end in Show, which
 * stores the figure and writes the label.
 */
#include "game/ui/UIWinCoins.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "helpers/ui/UIWindow.h"

namespace game {

void UIWinCoins::Reflect(engine::TypeBuilder<UIWinCoins>& t) {
    t.Field("m_icon", &UIWinCoins::m_icon)
        .Field("m_textCoins", &UIWinCoins::m_textCoins)
        .Field("m_coinsFormat", &UIWinCoins::m_coinsFormat);
}

namespace {
const helpers::UIWindow* WindowOf(const engine::Component& c) {
    return c.GetGameObject().GetComponentInParent<helpers::UIWindow>(true);
}
} // namespace

// Looks the window up on each call. Without a window or while it closes, both this and IsOpening
// are false; they differ only in whether the animation is still playing.
bool UIWinCoins::IsOpen() const {
    const helpers::UIWindow* window = WindowOf(*this);
    return IsActiveAndEnabled() && window && !window->IsClosing() && !window->IsPlayingAnimation();
}

bool UIWinCoins::IsOpening() const {
    const helpers::UIWindow* window = WindowOf(*this);
    return IsActiveAndEnabled() && window && !window->IsClosing() && window->IsPlayingAnimation();
}

void UIWinCoins::OnEnable() {
    const GameManager* manager = GameManager::Instance();
    Show(manager ? manager->LastWinCoins() : 0);
    // The win's own coins were added before the screen opened; only later additions (the video's)
    // are counted on top of them.
    if (!m_subscribed) {
        GameProgressManager::OnCoinsChanged.Subscribe(this, &UIWinCoins::OnCoinsChanged);
        m_subscribed = true;
    }
}

void UIWinCoins::OnDisable() {
    if (m_subscribed) {
        GameProgressManager::OnCoinsChanged.Unsubscribe(this, &UIWinCoins::OnCoinsChanged);
        m_subscribed = false;
    }
}

void UIWinCoins::OnCoinsChanged(int64_t, int64_t change) {
    // Spending arrives as a negative change and must not lower what the win earned.
    if (change > 0) {
        // Tests the room left before adding, since signed overflow is undefined: 50 shown plus a
        // change of 100 gives 150, while a sum past the limit stays at INT64_MAX.
        Show(m_shownCoins > INT64_MAX - change ? INT64_MAX : m_shownCoins + change);
    }
}

void UIWinCoins::Show(int64_t coins) {
    // The figure starts at -1, so even a first win of 0 coins gets past this test and writes the
    // label.
    if (coins == m_shownCoins) {
        return;
    }
    m_shownCoins = coins;
    if (engine::Text* label = m_textCoins.Get()) {
        label->SetText(engine::Format(m_coinsFormat, coins));
    }
}

} // namespace game
