// GameAdTimeManager: the game's pacing inputs, the consent it hands the ads SDK, and the
// interstitial, review-prompt and rewarded-video flows of the win.
#include "game/ads/GameAdTimeManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/sdk/AdsSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "game/analytics/FacebookManager.h"
#include "game/ui/GameUIManager.h"
#include "helpers/EventManager.h"
#include "helpers/ui/Event_ReviewPrompt.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/UIReviewPrompt.h"
#include "helpers/ui/UIWindowStateEvent.h"

#include <utility>

namespace game {

engine::Ref<GameAdTimeManager> GameAdTimeManager::s_instance;

namespace {
int ReadReviewPromptRating(const helpers::BaseEvent& event) {
    return static_cast<const helpers::Event_ReviewPrompt&>(event).rating;
}
} // namespace

void GameAdTimeManager::Awake() {
    s_instance = this;
    // The logger hears the prompt's outcomes by id; this tells it how to read their rating.
    FacebookManager::s_readReviewPromptRating = &ReadReviewPromptRating;
    // A closing window may be the consent window, which changes the advertising consent.
    helpers::EventManager::AddListener(*this, helpers::UIWindowStateEvent::ID);
    m_listening = true;
}

void GameAdTimeManager::Start() {
    RefreshAdConsent();
    if (engine::IAdsSdk* sdk = engine::IAdsSdk::Get()) {
        sdk->Load(engine::AdFormat::Interstitial);
        sdk->Load(engine::AdFormat::Rewarded);
    }
}

void GameAdTimeManager::OnEnable() {
    helpers::AdTimeManager::OnEnable();
    if (engine::IAdsSdk* sdk = engine::IAdsSdk::Get(); sdk && !m_sdk) {
        sdk->OnAdClosed.Subscribe(this, &GameAdTimeManager::OnAdClosed);
        sdk->OnAdFailedToShow.Subscribe(this, &GameAdTimeManager::OnAdFailedToShow);
        sdk->OnRewardGranted.Subscribe(this, &GameAdTimeManager::OnRewardGranted);
        m_sdk = sdk;
    }
    // An interstitial that closed while this was disabled was not heard: the game goes on now.
    if (m_waitingForInterstitial && !(m_sdk && m_sdk->IsShowing())) {
        if (m_sdk) {
            m_sdk->Load(engine::AdFormat::Interstitial); // the closed one is used up
        }
        FinishShow(engine::AdFormat::Interstitial);
    }
}

void GameAdTimeManager::OnDisable() {
    if (m_sdk && engine::IAdsSdk::Get() == m_sdk) {
        m_sdk->OnAdClosed.Unsubscribe(this, &GameAdTimeManager::OnAdClosed);
        m_sdk->OnAdFailedToShow.Unsubscribe(this, &GameAdTimeManager::OnAdFailedToShow);
        m_sdk->OnRewardGranted.Unsubscribe(this, &GameAdTimeManager::OnRewardGranted);
    }
    m_sdk = nullptr;
    helpers::AdTimeManager::OnDisable();
}

void GameAdTimeManager::OnDestroy() {
    if (m_listening) {
        helpers::EventManager::RemoveListener(*this, helpers::UIWindowStateEvent::ID);
        m_listening = false;
    }
    if (s_instance.Get() == this) {
        s_instance = nullptr;
    }
}

void GameAdTimeManager::OnEvent(helpers::BaseEvent& baseEvent) {
    if (baseEvent.id == helpers::UIWindowStateEvent::ID &&
        !static_cast<helpers::UIWindowStateEvent&>(baseEvent).isOpening) {
        RefreshAdConsent();
    }
}

int GameAdTimeManager::GetLevelsCompletedCount() {
    const SaveDataManager* save = GameManager::SaveDataManager();
    return save ? save->Data().m_numCompletedLevels : 0;
}

bool GameAdTimeManager::HasSeenReviewPrompt() {
    return StoredReviewPromptMoment() != 0;
}

void GameAdTimeManager::SaveHasSeenReviewPrompt() {
    engine::PlayerPrefs::Save();
}

void GameAdTimeManager::RefreshAdConsent() {
    engine::IAdsSdk* sdk = engine::IAdsSdk::Get();
    SaveDataManager* save = GameManager::SaveDataManager();
    if (sdk && save) {
        sdk->SetHasUserConsent(save->HasUserConsentAdvertising());
    }
}

bool GameAdTimeManager::ShowInterstitialOrReviewPrompt(std::function<void()> afterClose) {
    if (m_waitingForInterstitial) {
        // A second Continue while the ad is on screen: the waiting continuation goes on once.
        return true;
    }
    engine::IAdsSdk* sdk = engine::IAdsSdk::Get();
    if (sdk && IsAllowedToShowInterstitialAd()) {
        RefreshAdConsent();
        if (sdk->IsReady(engine::AdFormat::Interstitial)) {
            // A failure is answered inside Show and a close comes on a later frame, so the
            // continuation waits only for an ad that is on screen.
            if (sdk->Show(engine::AdFormat::Interstitial, kInterstitialPlacement)) {
                m_waitingForInterstitial = true;
                m_afterInterstitial = std::move(afterClose);
                return true;
            }
        } else {
            sdk->Load(engine::AdFormat::Interstitial);
        }
    }
    // No ad is on screen, so the prompt cannot meet one.
    ShowReviewPromptIfAllowed();
    return false;
}

bool GameAdTimeManager::CanOfferRewardedVideo() {
    engine::IAdsSdk* sdk = engine::IAdsSdk::Get();
    SaveDataManager* save = GameManager::SaveDataManager();
    return sdk && !sdk->IsShowing() && save && save->HasUserConsentAdvertising() &&
           sdk->IsReady(engine::AdFormat::Rewarded) && IsAllowedToShowRewardedAd();
}

bool GameAdTimeManager::ShowRewardedVideo(std::function<void()> onReward) {
    engine::IAdsSdk* sdk = engine::IAdsSdk::Get();
    if (!sdk || m_waitingForRewarded || !IsAllowedToShowRewardedAd()) {
        return false;
    }
    RefreshAdConsent();
    if (!sdk->Show(engine::AdFormat::Rewarded, kRewardedPlacement)) {
        return false;
    }
    m_waitingForRewarded = true;
    m_onReward = std::move(onReward);
    return true;
}

void GameAdTimeManager::OnRewardGranted(const std::string&) {
    if (m_waitingForRewarded && m_onReward) {
        // Once per video.
        const std::function<void()> reward = std::exchange(m_onReward, nullptr);
        reward();
    }
}

void GameAdTimeManager::FinishShow(engine::AdFormat format) {
    if (format == engine::AdFormat::Rewarded) {
        m_waitingForRewarded = false;
        m_onReward = nullptr;
        return;
    }
    if (!m_waitingForInterstitial) {
        return;
    }
    m_waitingForInterstitial = false;
    // Taken out first: the continuation may start the next show.
    const std::function<void()> next = std::exchange(m_afterInterstitial, nullptr);
    if (next) {
        next();
    }
}

void GameAdTimeManager::OnAdClosed(engine::AdFormat format, const std::string&) {
    // A shown ad is used up: the next one loads while the game goes on.
    if (engine::IAdsSdk* sdk = engine::IAdsSdk::Get()) {
        sdk->Load(format);
    }
    FinishShow(format);
}

void GameAdTimeManager::OnAdFailedToShow(engine::AdFormat format, const std::string&, const std::string&) {
    // A failure inside Show finds nothing waiting (Show's false answers it); one an SDK reports
    // after showing still lets the game go on.
    FinishShow(format);
}

} // namespace game

namespace game {

helpers::UIReviewPrompt* GameAdTimeManager::ActiveReviewPrompt() {
    const helpers::UIManager* ui = helpers::UIManager::InstanceBase();
    const engine::GameObject* parent = ui ? ui->ParentOfElements() : nullptr;
    if (!parent) {
        return nullptr;
    }
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        engine::GameObject* child = parent->ChildAt(i);
        if (child->ActiveInHierarchy()) {
            if (auto* prompt = child->GetComponent<helpers::UIReviewPrompt>()) {
                return prompt;
            }
        }
    }
    return nullptr;
}

bool GameAdTimeManager::IsOverlayOpen() {
    const engine::IAdsSdk* sdk = engine::IAdsSdk::Get();
    return (sdk && sdk->IsShowing()) || ActiveReviewPrompt();
}

bool GameAdTimeManager::TryGetOverlayClosePosition(engine::Vector2& screenPosition) {
    if (const engine::IAdsSdk* sdk = engine::IAdsSdk::Get(); sdk && sdk->IsShowing()) {
        const auto* local = dynamic_cast<const engine::LocalAdsSdk*>(sdk);
        return local && local->TryGetCloseButtonPosition(screenPosition);
    }
    const helpers::UIReviewPrompt* prompt = ActiveReviewPrompt();
    return GameUIManager::TryGetTapPosition(prompt, prompt ? prompt->m_closeButton.Get() : nullptr,
                                            screenPosition);
}

} // namespace game
