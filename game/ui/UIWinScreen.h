// The win and lose screens: windows with one button each that closes the screen (it is kept for
// reuse) and hands control back to the game manager through a static callback.
#pragma once

#include "engine/core/Callback.h"
#include "helpers/ui/UIWindow.h"

namespace engine {
class Button;
}

namespace game {

class UIWinScreen final : public helpers::UIWindow {
    ENGINE_COMPONENT(UIWinScreen, helpers::UIWindow)
public:
    static void Reflect(engine::TypeBuilder<UIWinScreen>& t);

    /// Raised by Continue, after the screen started closing.
    static engine::Callback<> OnWinContinue;

    engine::Ref<engine::Button> m_buttonContinue;

    void OnClickedContinue();
    void Awake() override;
};

class UILoseScreen final : public helpers::UIWindow {
    ENGINE_COMPONENT(UILoseScreen, helpers::UIWindow)
public:
    static void Reflect(engine::TypeBuilder<UILoseScreen>& t);

    /// Raised by Retry, after the screen started closing.
    static engine::Callback<> OnLoseRetry;

    engine::Ref<engine::Button> m_buttonRetry;

    void OnClickedRetry();
    void Awake() override;
};

} // namespace game
