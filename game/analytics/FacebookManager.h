// FacebookManager: the analytics event logger. It reports the start and the end of every level
// attempt and the result of the review prompt to the social network's SDK (through a queue held
// until that SDK has finished initialising) and to the analytics SDK (at once). Both SDKs are the
// engine's interfaces (engine/sdk); either may be missing, and then its calls are skipped.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/sdk/SdkParameters.h"
#include "game/analytics/AdEventAction.h"
#include "game/analytics/AdEventType.h"
#include "helpers/IEventListener.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ISocialSdk;
}

namespace game {

class FacebookManager : public engine::Behaviour, public helpers::IEventListener {
    ENGINE_COMPONENT(FacebookManager, engine::Behaviour)
public:
    /// One event waiting for the social network's SDK.
    struct LogAppEventData {
        std::string appEventId;
        std::optional<float> valueToSum; ///< always absent in this game
        engine::SdkParameters parameters;
    };

    /// The events waiting for the social network's SDK, oldest first. Its slots are reused, so a
    /// steady stream of events allocates nothing once the queue has held as many at once.
    class AppEventQueue {
    public:
        bool empty() const { return m_count == 0; }
        size_t size() const { return m_count; }
        const LogAppEventData& front() const { return m_slots[m_head]; }
        void push_back(std::string_view appEventId, const engine::SdkParameters& parameters);
        void pop_front();

    private:
        std::vector<LogAppEventData> m_slots;
        size_t m_head = 0;
        size_t m_count = 0;
    };

    /// Event ids of the bus this logger registers for besides the level loads.
    static constexpr uint32_t kSkinUnlockedEventId = 0x7F09B6ACu;
    static constexpr uint32_t kReviewPromptEventId = 0x306A1AE2u;
    /// Reads the rating out of a review-prompt event; supplied by the UI code that defines that
    /// event. While it is null, review-prompt events are heard but not reported.
    static inline int (*s_readReviewPromptRating)(const helpers::BaseEvent& event) = nullptr;

    static FacebookManager* Instance() { return s_instance.Get(); }

    /// Queues the event for the social network's SDK and reports it to the analytics SDK at once;
    /// nothing without the player's analytics consent.
    void LogAppEvent(const std::string& eventName, const engine::SdkParameters& parameters);
    /// "level_finish" with the result, the time since the latest gameplay start, the player's
    /// progress along its track and the level description; then the analytics buffer is sent.
    void SendLevelFinish(int levelIndex, bool isWin);
    /// "level_start" for the saved current level; then the analytics buffer is sent.
    void OnGameplayStart();
    void LevelManager_OnLevelFailed(int levelIndex);
    void OnLevelCompleted(int levelIndex) { SendLevelFinish(levelIndex, true); }
    /// Ads are not reported in this game.
    void SendAdEvent(AdEventType type, AdEventAction action, const std::string& placement);
    /// The saved current level (SaveData::m_levelIndex), 0 without save data.
    int GetCurrentLevelIndex() const;
    /// Adds "level_number", "level_name", "level_count", "level_loop", "level_random"; nothing for
    /// a negative index.
    void AddLevelInfos(engine::SdkParameters& parameters, int levelIndex) const;
    /// "rate_us" with the rating (0: closed without rating). The analytics buffer is not sent.
    void LogReviewPromptResult(int rating);
    void OnEvent(helpers::BaseEvent& baseEvent) override;

    bool m_initialized() const { return m_isInitialized; }
    const AppEventQueue& m_eventQueue() const { return m_queue; }
    int m_failCount() const { return m_levelFailCount; }

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    static engine::Ref<FacebookManager> s_instance;

    /// Whether the player consented to analytics (the saved flag; true without save data).
    static bool HasAnalyticsConsent();
    /// Activates the app on an initialised SDK, or starts the initialisation that will.
    void SetUpSocialSdk();
    /// Activates the app now with the analytics consent, else once it is given.
    void ActivateAppOnceConsented(engine::ISocialSdk& sdk);

    bool m_isInitialized = false;
    bool m_activationWaitsForConsent = false;
    AppEventQueue m_queue;
    engine::SdkParameters m_parameters; ///< the parameters of the event being logged, reused
    int m_levelFailCount = 0;
    /// Unscaled game time at the latest gameplay start, in seconds.
    float m_timeLevelStarted = 0.f;
    bool m_subscribed = false;
};

} // namespace game
