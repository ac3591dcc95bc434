// The win and lose screens: windows with one button each that closes the screen (it is kept for
// reuse) and hands control back to the game manager through a static callback. The win screen also
// offers a rewarded video that triples the win's coins, while one may be offered.
#pragma once

#include "engine/core/Callback.h"
#include "helpers/ui/UIWindow.h"

#include <string>

namespace engine {
class Button;
class IAdsSdk;
enum class AdFormat : int32_t;
} // namespace engine

namespace game {

class UIWinScreen final : public helpers::UIWindow {
    ENGINE_COMPONENT(UIWinScreen, helpers::UIWindow)
public:
    static void Reflect(engine::TypeBuilder<UIWinScreen>& t);

    /// Raised by Continue, after the screen started closing.
    static engine::Callback<> OnWinContinue;

    engine::Ref<engine::Button> m_buttonContinue;
    /// "Watch a video: x3 coins": shown only while a rewarded video may be offered and this win's
    /// coins have not been multiplied yet; may be empty.
    engine::Ref<engine::Button> m_buttonWatchVideo;

    void OnClickedContinue();
    /// Shows the rewarded video; watched to its end, it multiplies the win's coins by 3.
    void OnClickedWatchVideo();
    /// Shows or hides the video button by what may be offered now.
    void RefreshWatchVideoButton();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// The ads SDK's loads and closes change what the button may offer.
    void OnAdLoaded(engine::AdFormat format);
    void OnAdClosed(engine::AdFormat format, const std::string& placement);

    engine::IAdsSdk* m_sdk = nullptr; ///< the SDK subscribed to while enabled
    bool m_videoRewarded = false;     ///< this win's coins were multiplied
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
