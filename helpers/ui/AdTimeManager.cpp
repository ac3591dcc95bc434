// AdTimeManager: the interstitial, rewarded and review rules, the review moment in the preferences,
// and the ad closes heard from the ads SDK.
#include "helpers/ui/AdTimeManager.h"

#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/sdk/AdsSdk.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/UIReviewPrompt.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace helpers {

namespace {

// Decides whether an interstitial, a rewarded ad or the review prompt may be shown now, from
// switches, completed levels and the time since the last one. Ad closes reported by the SDK are
// stamped in memory with seconds since startup, while the review moment is kept as text in the
// preferences and so outlasts a restart. A moment that was never recorded counts as this largest
// float, which lets the first showing pass its waiting time.
constexpr float kNever = std::numeric_limits<float>::max();
/// Ticks (100 ns) from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
/// The date kind UTC (bit pattern 01) in the top two bits of the stored value.
constexpr int64_t kUtcKindBit = int64_t{1} << 62;
// Keeps bits 0 to 61, which removes the kind from a stored value and leaves the ticks.
constexpr int64_t kTicksMask = kUtcKindBit - 1;

// Counts 100 ns ticks from year 1: one second after the Unix epoch gives 621355968010000000.
int64_t UtcNowTicks() {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
            engine::Time::UtcNow().time_since_epoch());
    return kUnixEpochTicks + sinceEpoch.count();
}

} // namespace

void AdTimeManager::Reflect(engine::TypeBuilder<AdTimeManager>& t) {
    t.Field("m_reviewPromptPrefab", &AdTimeManager::m_reviewPromptPrefab)
        .Field("m_reviewPromptUILayer", &AdTimeManager::m_reviewPromptUILayer)
        .Field("ad_inter", &AdTimeManager::ad_inter)
        .Field("ad_reward", &AdTimeManager::ad_reward)
        .Field("ad_banner", &AdTimeManager::ad_banner)
        .Field("min_level_interstitial", &AdTimeManager::min_level_interstitial)
        .Field("interstitial_timer", &AdTimeManager::interstitial_timer)
        .Field("ad_reward_frequency", &AdTimeManager::ad_reward_frequency)
        .Field("rv_inter_delay", &AdTimeManager::rv_inter_delay)
        .Field("review_prompt_enabled", &AdTimeManager::review_prompt_enabled)
        .Field("review_prompt_min_levels_completed", &AdTimeManager::review_prompt_min_levels_completed)
        .Field("review_prompt_frequency", &AdTimeManager::review_prompt_frequency)
        .Field("m_useCustomReviewPrompt", &AdTimeManager::m_useCustomReviewPrompt);
}

void AdTimeManager::OnEnable() {
    // Closed ads come from whichever ads SDK is installed; a later one is heard after a re-enable.
    if (engine::IAdsSdk* sdk = engine::IAdsSdk::Get(); sdk && !m_listenedSdk) {
        sdk->OnAdClosed.Subscribe(this, &AdTimeManager::OnAdClosed);
        m_listenedSdk = sdk;
    }
}

void AdTimeManager::OnDisable() {
    // An SDK that has gone uninstalls itself; only the one still installed has a list to leave.
    if (m_listenedSdk && engine::IAdsSdk::Get() == m_listenedSdk) {
        m_listenedSdk->OnAdClosed.Unsubscribe(this, &AdTimeManager::OnAdClosed);
    }
    // Cleared even when the SDK has changed, so that the next enable can subscribe to the new one.
    m_listenedSdk = nullptr;
}

void AdTimeManager::OnAdClosed(engine::AdFormat format, const std::string&) {
    if (format == engine::AdFormat::Rewarded) {
        SetTimeLastRewardedAdClosedNow();
    } else {
        SetTimeLastInterstitialAdClosedNow();
    }
}

// This moment feeds two rules: the gap between rewarded ads and the delay before an interstitial
// may follow one.
void AdTimeManager::SetTimeLastRewardedAdClosedNow() {
    m_timeLastRewardedAdClosed = engine::Time::RealtimeSinceStartup();
}

void AdTimeManager::SetTimeLastInterstitialAdClosedNow() {
    m_timeLastInterstitialAdClosed = engine::Time::RealtimeSinceStartup();
}

// A moment of 0 stands for "not yet". A close at 100 s asked about at 130 s gives 30.
float AdTimeManager::TimeSince(float moment) {
    return moment == 0.f ? kNever : engine::Time::RealtimeSinceStartup() - moment;
}

int64_t AdTimeManager::StoredReviewPromptMoment() {
    const std::string text = engine::PlayerPrefs::GetString(m_timeLastReviewPromptKey, "0");
    int64_t stored = 0;
    const char* end = text.data() + text.size();
    const auto [last, ec] = std::from_chars(text.data(), end, stored);
    // The whole text must be one number that fits: "12a", an empty text or an overflow yields 0,
    // which reads as never prompted.
    return ec == std::errc() && last == end ? stored : 0;
}

float AdTimeManager::TimeSinceLastReviewPrompt() const {
    const int64_t stored = StoredReviewPromptMoment();
    if (stored == 0) {
        return kNever;
    }
    const int64_t ticks = stored & kTicksMask;
    // The subtraction is done on integers first. Floats near today's tick counts lie almost two
    // hours apart, so converting each moment separately would ruin the difference. A clock set
    // back gives a negative result.
    return static_cast<float>(static_cast<double>(UtcNowTicks() - ticks) /
                              static_cast<double>(kTicksPerSecond));
}

void AdTimeManager::SetTimeLastReviewPromptNow() {
    // Current ticks lie below bit 62, so adding the kind bit merely sets it, and the mask recovers
    // the same ticks.
    engine::PlayerPrefs::SetString(m_timeLastReviewPromptKey, std::to_string(UtcNowTicks() + kUtcKindBit));
}

bool AdTimeManager::IsAllowedToShowInterstitialAd() {
    if (ad_inter == 0) {
        return false;
    }
    if (GetLevelsCompletedCount() < min_level_interstitial) {
        return false;
    }
    // With a timer of 60, a close 45 s ago refuses and one exactly 60 s ago passes.
    if (TimeSinceLastInterstitialAdClosed() < static_cast<float>(interstitial_timer)) {
        return false;
    }
    if (TimeSinceLastRewardedAdClosed() < static_cast<float>(rv_inter_delay)) {
        return false;
    }
    if (HasPurchasedNoAds()) {
        return false;
    }
    if (InternetReachability() == engine::NetworkReachability::NotReachable) {
        return false;
    }
    // Without a UI manager the privacy state cannot be asked, so the answer is no.
    const UIManager* ui = UIManager::InstanceBase();
    return ui && ui->IsPrivacyPolicyDone();
}

// Level count and the no-ads purchase have no say here, unlike for interstitials.
bool AdTimeManager::IsAllowedToShowRewardedAd() {
    return ad_reward != 0 && TimeSinceLastRewardedAdClosed() >= static_cast<float>(ad_reward_frequency) &&
           InternetReachability() != engine::NetworkReachability::NotReachable;
}

bool AdTimeManager::IsAllowedToShowReviewPrompt() {
    if (review_prompt_enabled == 0) {
        return false;
    }
    // A finished review blocks further prompts only while the custom prompt is in use.
    if (UIReviewPrompt::HasDoneReview() && m_useCustomReviewPrompt) {
        return false;
    }
    if (GetLevelsCompletedCount() < review_prompt_min_levels_completed) {
        return false;
    }
    return TimeSinceLastReviewPrompt() >= static_cast<float>(review_prompt_frequency);
}

void AdTimeManager::ShowReviewPromptIfAllowed() {
    engine::Debug::Log("ShowReviewPromptIfAllowed");
    if (!IsAllowedToShowReviewPrompt()) {
        engine::Debug::Log("not allowed to show review prompt currently.");
        return;
    }
    // Stored before the window is added, so with a positive frequency a second call straight after
    // is refused.
    SetTimeLastReviewPromptNow();
    SaveHasSeenReviewPrompt();
    engine::Debug::Log("android request review via custom window");
    if (UIManager* ui = UIManager::InstanceBase()) {
        ui->AddUIElement(m_reviewPromptPrefab.get(), UILifeTime::Permanent, false, m_reviewPromptUILayer);
    } else {
        engine::Debug::LogError(
            "AdTimeManager cannot show the review prompt: no UI manager has been initialised");
    }
}

} // namespace helpers
