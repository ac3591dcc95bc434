// The win and lose screens: their button closes the screen, then raises the static callback.
#include "game/ui/UIWinScreen.h"

#include "engine/ui/Button.h"
#include "game/ui/GameUIManager.h"

namespace game {

engine::Callback<> UIWinScreen::OnWinContinue;
engine::Callback<> UILoseScreen::OnLoseRetry;

namespace {
/// What both screens' buttons do: close the screen (kept for reuse), then tell the game.
void CloseThenRaise(helpers::UIWindow& screen, engine::Callback<>& callback) {
    if (GameUIManager* manager = GameUIManager::Instance()) {
        manager->DeactivateUIElement(&screen);
    }
    callback.Invoke();
}
} // namespace

void UIWinScreen::Reflect(engine::TypeBuilder<UIWinScreen>& t) {
    t.Field("m_buttonContinue", &UIWinScreen::m_buttonContinue)
        .Method("OnClickedContinue", &UIWinScreen::OnClickedContinue);
}

void UIWinScreen::Awake() {
    helpers::UIWindow::Awake();
    if (engine::Button* button = m_buttonContinue.Get()) {
        button->OnClick().AddListener([this] { OnClickedContinue(); });
    }
}

void UIWinScreen::OnClickedContinue() {
    CloseThenRaise(*this, OnWinContinue);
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
