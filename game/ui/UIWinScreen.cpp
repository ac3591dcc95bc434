// The win and lose screens: their button closes the screen, then raises the static callback.
#include "game/ui/UIWinScreen.h"

#include "engine/ui/Button.h"
#include "game/ui/GameUIManager.h"

namespace game {

engine::Callback<> UIWinScreen::OnWinContinue;
engine::Callback<> UILoseScreen::OnLoseRetry;

void UIWinScreen::Reflect(engine::TypeBuilder<UIWinScreen>& t) {
    t.Field("m_buttonContinue", &UIWinScreen::m_buttonContinue)
        .Method("OnClickedContinue", &UIWinScreen::OnClickedContinue);
}

void UIWinScreen::Awake() {
    helpers::UIWindow::Awake();
    if (engine::Button* button = m_buttonContinue.Get()) {
        button->onClick().AddListener([this] { OnClickedContinue(); });
    }
}

void UIWinScreen::OnClickedContinue() {
    if (GameUIManager* manager = GameUIManager::Instance()) {
        manager->DeactivateUIElement(this);
    }
    OnWinContinue.Invoke();
}

void UILoseScreen::Reflect(engine::TypeBuilder<UILoseScreen>& t) {
    t.Field("m_buttonRetry", &UILoseScreen::m_buttonRetry)
        .Method("OnClickedRetry", &UILoseScreen::OnClickedRetry);
}

void UILoseScreen::Awake() {
    helpers::UIWindow::Awake();
    if (engine::Button* button = m_buttonRetry.Get()) {
        button->onClick().AddListener([this] { OnClickedRetry(); });
    }
}

void UILoseScreen::OnClickedRetry() {
    if (GameUIManager* manager = GameUIManager::Instance()) {
        manager->DeactivateUIElement(this);
    }
    OnLoseRetry.Invoke();
}

} // namespace game
