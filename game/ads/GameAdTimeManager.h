// GameAdTimeManager: the game's ad pacing. Completed levels come from the save record, ad removal is
// never bought, and the shown review prompt is remembered in the preferences. It keeps one ad of
// each format loaded in the installed ads SDK, passes the player's stored advertising consent to it
// (at start, after every window closes, and before every show), shows the interstitial that may
// follow a win or else the review prompt, and shows the rewarded video of the win screen. It sets
// the analytics logger's reader of review-prompt ratings. A component on the game manager's object.
#pragma once

#include "engine/core/Math.h"
#include "helpers/ui/AdTimeManager.h"

#include <functional>
#include <string>

namespace engine {
class IAdsSdk;
}

namespace helpers {
class UIReviewPrompt;
}

namespace game {

class GameAdTimeManager final : public helpers::AdTimeManager {
    ENGINE_COMPONENT(GameAdTimeManager, helpers::AdTimeManager)
public:
    static void Reflect(engine::TypeBuilder<GameAdTimeManager>& t) { (void)t; }

    static constexpr const char* kInterstitialPlacement = "level_complete";
    static constexpr const char* kRewardedPlacement = "win_coins_x3";

    /// The live manager, or null.
    static GameAdTimeManager* Instance() { return s_instance.Get(); }

    /// After a win's Continue: when the interstitial rule allows it, shows an interstitial; true
    /// when it is on screen, and then afterClose runs once it has closed. False when none is shown
    /// (the rule says no, none is loaded, it failed): the review prompt is then shown if its rule
    /// allows it, and the caller goes on at once. While an interstitial is on screen: true, and
    /// afterClose is dropped (the continuation already waiting runs once).
    bool ShowInterstitialOrReviewPrompt(std::function<void()> afterClose);
    /// A rewarded video may be offered now: the rewarded rule allows it, the player consented to
    /// advertising and a video is loaded.
    bool CanOfferRewardedVideo();
    /// Shows the rewarded video; onReward runs if it is watched to its end. False when none is shown.
    bool ShowRewardedVideo(std::function<void()> onReward);
    /// Passes the save record's advertising consent to the ads SDK.
    void RefreshAdConsent();

    /// For players driven by code (the simulation bot): an ad is on screen, or a review prompt is
    /// open or still closing, over the game.
    static bool IsOverlayOpen();
    /// When the ad on screen offers its close button, or the open review prompt is interactable and
    /// done with its opening, the screen position (pixels, origin bottom-left) of that close
    /// button's centre, where a press and release closes it.
    static bool TryGetOverlayClosePosition(engine::Vector2& screenPosition);

    void OnEvent(helpers::BaseEvent& baseEvent) override;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    int GetLevelsCompletedCount() override;
    /// A prompt moment is stored in "time_last_review_prompt".
    bool HasSeenReviewPrompt() override;
    /// The moment is already in the preferences; this writes them out.
    void SaveHasSeenReviewPrompt() override;
    bool HasPurchasedNoAds() override { return false; }

private:
    void OnAdClosed(engine::AdFormat format, const std::string& placement);
    void OnAdFailedToShow(engine::AdFormat format, const std::string& placement, const std::string& reason);
    void OnRewardGranted(const std::string& placement);
    /// The review prompt copy that is active, or null.
    static helpers::UIReviewPrompt* ActiveReviewPrompt();
    /// Runs and forgets the waiting continuation of the format.
    void FinishShow(engine::AdFormat format);

    static engine::Ref<GameAdTimeManager> s_instance;

    engine::IAdsSdk* m_sdk = nullptr; ///< the SDK subscribed to while enabled
    std::function<void()> m_afterInterstitial;
    std::function<void()> m_onReward;
    bool m_waitingForInterstitial = false;
    bool m_waitingForRewarded = false;
    bool m_listening = false;
};

} // namespace game
