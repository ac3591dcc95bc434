#include "game/analytics/FacebookManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/EventManager.h"
#include "helpers/LoadingScenePrefabEvent.h"

#include <algorithm>

namespace game {

engine::Ref<FacebookManager> FacebookManager::s_instance;

void FacebookManager::AppEventQueue::push_back(std::string_view appEventId,
                                               const engine::SdkParameters& parameters) {
    if (m_count == m_slots.size()) {
        // Full: the oldest goes first in the grown list, so the ring's order stays the queue's.
        std::rotate(m_slots.begin(), m_slots.begin() + static_cast<std::ptrdiff_t>(m_head), m_slots.end());
        m_head = 0;
        m_slots.emplace_back();
    }
    LogAppEventData& slot = m_slots[(m_head + m_count) % m_slots.size()];
    slot.appEventId.assign(appEventId);
    slot.valueToSum.reset();
    slot.parameters = parameters; // into the slot's own entries
    ++m_count;
}

void FacebookManager::AppEventQueue::pop_front() {
    if (m_count == 0) {
        return;
    }
    m_head = (m_head + 1) % m_slots.size();
    --m_count;
}

void FacebookManager::Awake() {
    if (FacebookManager* existing = s_instance.Get(); existing && existing != this) {
        // A second game scene's logger (it goes with that scene's second game manager): reporting
        // twice, or leaving no logger once it is gone, would falsify the analytics.
        return;
    }
    s_instance = this;
    LevelManager::OnLevelFailed.Subscribe(this, &FacebookManager::LevelManager_OnLevelFailed);
    helpers::EventManager::AddListener(*this, helpers::LoadingScenePrefabEvent::ID);
    LevelManager::OnGameplayStart.Subscribe(this, &FacebookManager::OnGameplayStart);
    helpers::EventManager::AddListener(*this, kSkinUnlockedEventId);
    helpers::EventManager::AddListener(*this, kReviewPromptEventId);
    m_subscribed = true;
    SetUpSocialSdk();
}

void FacebookManager::OnDestroy() {
    // The bus forgets this listener by itself; the static callbacks must be left explicitly.
    if (m_subscribed) {
        LevelManager::OnLevelFailed.Unsubscribe(this, &FacebookManager::LevelManager_OnLevelFailed);
        LevelManager::OnGameplayStart.Unsubscribe(this, &FacebookManager::OnGameplayStart);
        m_subscribed = false;
    }
    if (s_instance.Get() == this) {
        s_instance = nullptr;
    }
}

bool FacebookManager::HasAnalyticsConsent() {
    // The player decides in the consent window whether play may be recorded. Without a save record,
    // as in a tool, there is no choice to respect.
    const SaveDataManager* save = GameManager::SaveDataManager();
    return !save || save->Data().m_hasConsentAnalytics;
}

void FacebookManager::ActivateAppOnceConsented(engine::ISocialSdk& sdk) {
    // The activation is an app event of its own: without the consent it waits for it (Update).
    m_activationWaitsForConsent = !HasAnalyticsConsent();
    if (!m_activationWaitsForConsent) {
        sdk.ActivateApp();
    }
}

void FacebookManager::SetUpSocialSdk() {
    engine::ISocialSdk* sdk = engine::ISocialSdk::Get();
    if (!sdk) {
        return;
    }
    if (sdk->IsInitialized()) {
        // No completion will come for an SDK that was ready before this logger asked (started by
        // an earlier logger or by the platform): it is ready now, so the queue may drain.
        ActivateAppOnceConsented(*sdk);
        m_isInitialized = true;
        return;
    }
    // The completion may come after this logger is gone: it checks through a weak reference.
    engine::Ref<FacebookManager> self(this);
    sdk->Init([self]() {
        FacebookManager* logger = self.Get();
        if (engine::ISocialSdk* ready = engine::ISocialSdk::Get(); ready && logger) {
            logger->ActivateAppOnceConsented(*ready);
        } else if (ready && HasAnalyticsConsent()) {
            ready->ActivateApp();
        }
        if (logger) {
            logger->m_isInitialized = true;
        }
    });
}

void FacebookManager::OnApplicationPause(bool paused) {
    if (!paused) {
        SetUpSocialSdk();
    }
}

void FacebookManager::Update() {
    if (!m_isInitialized) {
        return;
    }
    engine::ISocialSdk* sdk = engine::ISocialSdk::Get();
    if (!sdk) {
        return;
    }
    if (m_activationWaitsForConsent && HasAnalyticsConsent()) {
        m_activationWaitsForConsent = false;
        sdk->ActivateApp();
    }
    while (!m_queue.empty()) {
        const LogAppEventData& entry = m_queue.front();
        sdk->LogAppEvent(entry.appEventId, entry.valueToSum, entry.parameters);
        m_queue.pop_front();
    }
}

void FacebookManager::LogAppEvent(const std::string& eventName, const engine::SdkParameters& parameters) {
    if (!HasAnalyticsConsent()) {
        return;
    }
    m_queue.push_back(eventName, parameters);
    if (engine::IAnalyticsSdk* analytics = engine::IAnalyticsSdk::Get()) {
        analytics->ReportEvent(eventName, parameters);
    }
}

int FacebookManager::GetCurrentLevelIndex() const {
    const SaveDataManager* save = GameManager::SaveDataManager();
    return save ? save->Data().m_levelIndex : 0;
}

void FacebookManager::AddLevelInfos(engine::SdkParameters& parameters, int levelIndex) const {
    if (levelIndex < 0) {
        return;
    }
    std::string_view levelName;
    if (const helpers::ScenePrefabManager* levels = GameManager::ScenePrefabManager();
        levels && levelIndex < levels->SceneCount()) {
        const engine::AssetRef<engine::Prefab>& prefab =
            levels->m_scenePrefabs[static_cast<size_t>(levelIndex)];
        if (prefab && prefab->Root()) {
            levelName = prefab->Root()->Name();
        }
    }
    const SaveDataManager* save = GameManager::SaveDataManager();
    const int levelCount = save ? save->Data().m_levelCount : 0;
    const int levelLoop = save ? save->Data().m_levelLoop : 0;
    parameters.Add("level_number", levelIndex + 1);
    parameters.AddText("level_name", levelName);
    parameters.Add("level_count", levelCount + 1);
    parameters.Add("level_loop", levelLoop + 1);
    parameters.Add("level_random", levelLoop > 0);
}

void FacebookManager::OnGameplayStart() {
    m_timeLevelStarted = engine::Time::UnscaledTime();
    engine::SdkParameters& parameters = m_parameters;
    parameters.Clear();
    AddLevelInfos(parameters, GetCurrentLevelIndex());
    LogAppEvent("level_start", parameters);
    if (engine::IAnalyticsSdk* analytics = engine::IAnalyticsSdk::Get()) {
        analytics->SendBuffer();
    }
}

void FacebookManager::SendLevelFinish(int levelIndex, bool isWin) {
    int progress = 0;
    if (LevelManager* level = LevelManager::Instance()) {
        if (Player* player = level->m_player()) {
            if (Mover* mover = player->m_mover()) {
                if (const helpers::Spline3DMovement* follower = mover->m_splineMovement()) {
                    progress = static_cast<int>(follower->m_progress() * 100.f);
                }
            }
        }
    }
    engine::SdkParameters& parameters = m_parameters;
    parameters.Clear();
    parameters.Add("result", isWin ? "win" : "lose");
    parameters.Add("time", static_cast<int>(engine::Time::UnscaledTime() - m_timeLevelStarted));
    parameters.Add("progress", progress);
    AddLevelInfos(parameters, levelIndex);
    LogAppEvent("level_finish", parameters);
    if (engine::IAnalyticsSdk* analytics = engine::IAnalyticsSdk::Get()) {
        analytics->SendBuffer();
    }
}

void FacebookManager::LevelManager_OnLevelFailed(int levelIndex) {
    m_levelFailCount += 1;
    SendLevelFinish(levelIndex, false);
}

void FacebookManager::SendAdEvent(AdEventType, AdEventAction, const std::string&) {}

void FacebookManager::LogReviewPromptResult(int rating) {
    engine::SdkParameters& parameters = m_parameters;
    parameters.Clear();
    parameters.Add("show_reason", "new_player");
    parameters.Add("rate_result", rating);
    LogAppEvent("rate_us", parameters);
}

void FacebookManager::OnEvent(helpers::BaseEvent& baseEvent) {
    if (baseEvent.id == kReviewPromptEventId) {
        if (s_readReviewPromptRating) {
            LogReviewPromptResult(s_readReviewPromptRating(baseEvent));
        }
        return;
    }
    if (baseEvent.id == helpers::LoadingScenePrefabEvent::ID) {
        const auto& load = static_cast<const helpers::LoadingScenePrefabEvent&>(baseEvent);
        if (load.newSceneLoaded && load.prevSceneIndex != load.newSceneIndex) {
            m_levelFailCount = 0;
        }
    }
}

} // namespace game
