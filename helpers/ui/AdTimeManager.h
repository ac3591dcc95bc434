// AdTimeManager: when the game may interrupt the player. It holds the pacing rules for interstitial
// ads, rewarded ads and the review prompt: designer-set integers named like remote-configuration
// variables, the real-time moments at which the last ads closed (heard from the installed ads SDK)
// and the wall-clock moment the review prompt was last shown, kept in the preference
// "time_last_review_prompt" across runs. Abstract: the game's subclass says how many levels are
// completed, whether ad removal was bought and where the shown prompt is remembered. Main thread only.
#pragma once

#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/IEventListener.h"

#include <cstdint>
#include <string>

namespace engine {
class IAdsSdk;
enum class AdFormat : int32_t;
} // namespace engine

namespace helpers {

class AdTimeManager : public engine::Behaviour, public IEventListener {
    ENGINE_COMPONENT(AdTimeManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AdTimeManager>& t);
    ~AdTimeManager() override = 0;

    /// The review window (a template whose root carries a UIReviewPrompt).
    engine::AssetRef<engine::Prefab> m_reviewPromptPrefab;
    /// UI layer the review window is shown on.
    int32_t m_reviewPromptUILayer = 10000;
    /// Interstitial ads are enabled when not 0.
    int32_t ad_inter = 1;
    /// Rewarded ads are enabled when not 0.
    int32_t ad_reward = 1;
    /// Banner ads are enabled when not 0; no rule reads it.
    int32_t ad_banner = 1;
    /// Completed levels needed before the first interstitial.
    int32_t min_level_interstitial = 3;
    /// Seconds from the close of one interstitial before the next.
    int32_t interstitial_timer = 15;
    /// Seconds from the close of one rewarded ad before the next.
    int32_t ad_reward_frequency = 0;
    /// Seconds after a rewarded ad closed before an interstitial.
    int32_t rv_inter_delay = 0;
    /// The review prompt is enabled when not 0.
    int32_t review_prompt_enabled = 1;
    /// Completed levels needed before the review prompt.
    int32_t review_prompt_min_levels_completed = 2;
    /// Seconds of wall-clock time between two review prompts.
    int32_t review_prompt_frequency = 180;
    /// The prompt is the game's own window; with a finished review it blocks further prompts.
    bool m_useCustomReviewPrompt = true;

    /// Preference key of the moment the review prompt was last shown.
    static constexpr const char* m_timeLastReviewPromptKey = "time_last_review_prompt";

    void OnEvent(BaseEvent& baseEvent) override { (void)baseEvent; }

    void Create(int adIdRewarded) { m_adIdRewarded = adIdRewarded; }
    int AdIdRewarded() const { return m_adIdRewarded; }

    bool IsAllowedToShowInterstitialAd();
    bool IsAllowedToShowRewardedAd();
    bool IsAllowedToShowReviewPrompt();
    /// Shows a new copy of the review window when the review rule allows it, and remembers when.
    void ShowReviewPromptIfAllowed();
    /// Writes the current UTC time into "time_last_review_prompt": its ticks (100 ns since
    /// 0001-01-01) with the UTC date kind in the top two bits, that is ticks + 2^62, as decimal text.
    void SetTimeLastReviewPromptNow();

    /// Real seconds since start-up at the last close of a rewarded ad or an interstitial; 0: none
    /// closed in this run.
    float TimeLastRewardedAdClosed() const { return m_timeLastRewardedAdClosed; }
    float TimeLastInterstitialAdClosed() const { return m_timeLastInterstitialAdClosed; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual int GetLevelsCompletedCount() = 0;
    /// Whether the prompt was shown before; the base rules do not read it.
    virtual bool HasSeenReviewPrompt() = 0;
    /// Persists that the prompt has been shown; called each time it is shown.
    virtual void SaveHasSeenReviewPrompt() = 0;
    virtual bool HasPurchasedNoAds() = 0;
    /// The device's network reachability (the platform's, unless a subclass knows better).
    virtual engine::NetworkReachability InternetReachability() const {
        return engine::Application::InternetReachability();
    }
    /// The stored prompt moment as written by SetTimeLastReviewPromptNow; 0 when it is missing or
    /// is not a 64-bit integer in decimal.
    static int64_t StoredReviewPromptMoment();

private:
    void SetTimeLastRewardedAdClosedNow();
    void SetTimeLastInterstitialAdClosedNow();
    /// Seconds since the moment; float maximum when the moment is 0 (never).
    static float TimeSince(float moment);
    float TimeSinceLastRewardedAdClosed() const { return TimeSince(m_timeLastRewardedAdClosed); }
    float TimeSinceLastInterstitialAdClosed() const { return TimeSince(m_timeLastInterstitialAdClosed); }
    /// Wall-clock seconds since the stored prompt moment; float maximum when it is missing, 0 or
    /// not a 64-bit integer.
    float TimeSinceLastReviewPrompt() const;
    /// A closed ad, as the installed ads SDK reports it: the moment of its kind is now.
    void OnAdClosed(engine::AdFormat format, const std::string& placement);

    float m_timeLastRewardedAdClosed = 0.f;
    float m_timeLastInterstitialAdClosed = 0.f;
    int32_t m_adIdRewarded = 0;
    /// The SDK whose closes this component hears while enabled, or null.
    engine::IAdsSdk* m_listenedSdk = nullptr;
};

inline AdTimeManager::~AdTimeManager() = default;

} // namespace helpers
