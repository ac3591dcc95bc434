// UIReviewPrompt: stars, confirm and close, the thank-you state and its real-time auto-close.
#include "helpers/ui/UIReviewPrompt.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "helpers/EventManager.h"
#include "helpers/ui/Event_ReviewPrompt.h"
#include "helpers/ui/UIManager.h"

namespace helpers {

namespace {
// Runs one rating dialogue from the first star click to the removal of the window. A star click
// sets m_currentRating and recolours the row, and Update enables confirm once IsAbleToConfirm
// accepts that rating. Confirming stores the done flag, swaps the content for the thank-you object
// and starts m_closeTimer, whose end makes Update remove the window. The same timer tells
// OnClickedClose whether a rating was already accepted. OnEnable resets rating and timer, so a new
// showing starts without a choice.
engine::Image* StarImage(const engine::Ref<engine::Button>& star) {
    engine::Button* button = star.Get();
    return button ? button->GetComponent<engine::Image>() : nullptr;
}
} // namespace

void UIReviewPrompt::Reflect(engine::TypeBuilder<UIReviewPrompt>& t) {
    t.Field("m_starButtons", &UIReviewPrompt::m_starButtons)
        .Field("m_confirmRateButton", &UIReviewPrompt::m_confirmRateButton)
        .Field("m_closeButton", &UIReviewPrompt::m_closeButton)
        .Field("m_mainParentObject", &UIReviewPrompt::m_mainParentObject)
        .Field("m_thankYouObject", &UIReviewPrompt::m_thankYouObject)
        .Field("m_ratingURL_android", &UIReviewPrompt::m_ratingURL_android)
        .Field("m_ratingURL_ios", &UIReviewPrompt::m_ratingURL_ios)
        .Field("m_minStarsToForwardToRealRating", &UIReviewPrompt::m_minStarsToForwardToRealRating)
        .Field("m_autoCloseTimeAfterRating", &UIReviewPrompt::m_autoCloseTimeAfterRating)
        .Field("m_starClickedColor", &UIReviewPrompt::m_starClickedColor);
}

bool UIReviewPrompt::HasDoneReview() {
    return engine::PlayerPrefs::GetInt(m_playerPrefKeyReviewPrompt, 0) != 0;
}

void UIReviewPrompt::Awake() {
    UIWindow::Awake();
    if (m_ratingURL_android.empty()) {
        engine::Debug::LogError("No Rating URL on android assigned!");
    }
    if (!m_starButtons.empty()) {
        // The first star's colour before any click serves as the unlit colour of the whole row;
        // without an Image there, the white default stays.
        if (const engine::Image* first = StarImage(m_starButtons.front())) {
            m_starDefaultColor = first->GetColor();
        }
    }
    if (engine::GameObject* main = m_mainParentObject.Get()) {
        main->SetActive(true);
    }
    if (engine::GameObject* thanks = m_thankYouObject.Get()) {
        thanks->SetActive(false);
    }
    // This has to follow UIWindow::Awake, which sets the reaction back to None.
    SetOutOfBoundsReaction(WndOutOfBoundsReaction::Disable);
    // Through the overridable operations, so that a subclass's versions answer the buttons.
    for (size_t i = 0; i < m_starButtons.size(); ++i) {
        if (engine::Button* star = m_starButtons[i].Get()) {
            const int rating = static_cast<int>(i) + 1;
            star->OnClick().AddListener([this, rating] { OnClickedStarButton(rating); });
        }
    }
    if (engine::Button* confirm = m_confirmRateButton.Get()) {
        confirm->OnClick().AddListener([this] { OnClickedConfirmRate(); });
    }
    if (engine::Button* close = m_closeButton.Get()) {
        close->OnClick().AddListener([this] { OnClickedClose(); });
    }
}

void UIReviewPrompt::OnEnable() {
    UIWindow::OnEnable();
    m_currentRating = 0;
    m_closeTimer.Stop();
    m_hasSeenReviewThisPlaySession = true;
}

void UIReviewPrompt::Update() {
    UIWindow::Update();
    // Unscaled time keeps the countdown running while the game's time scale is zero.
    m_closeTimer.UpdateUnscaled();
    if (engine::Button* confirm = m_confirmRateButton.Get()) {
        confirm->SetInteractable(IsAbleToConfirm());
    }
    if (m_closeTimer.Elapsed()) {
        // Stopping first means the removal is requested once, even if the window stays for a
        // closing animation.
        m_closeTimer.Stop();
        if (UIManager* manager = UIManager::InstanceBase()) {
            manager->RemoveUIElement(this);
        }
    }
}

void UIReviewPrompt::OnClickedStarButton(int rating) {
    m_currentRating = rating;
    for (size_t i = 0; i < m_starButtons.size(); ++i) {
        if (engine::Image* image = StarImage(m_starButtons[i])) {
            // A rating of 3 lights indices 0, 1 and 2 and returns the later stars to the default,
            // so a lower second choice also clears stars.
            image->SetColor(static_cast<int>(i) < rating ? m_starClickedColor : m_starDefaultColor);
        }
    }
}

void UIReviewPrompt::OnClickedConfirmRate() {
    if (!IsAbleToConfirm()) {
        return;
    }
    // The flag is saved before the store page opens, so it is already written if the player leaves
    // the app there.
    engine::PlayerPrefs::SetInt(m_playerPrefKeyReviewPrompt, 1);
    engine::PlayerPrefs::Save();
    if (engine::GameObject* main = m_mainParentObject.Get()) {
        main->SetActive(false);
    }
    if (engine::GameObject* thanks = m_thankYouObject.Get()) {
        thanks->SetActive(true);
    }
    m_closeTimer.Start(m_autoCloseTimeAfterRating, false);
    // With the default threshold of 4, a rating of 4 opens the page while 3 only shows the thanks;
    // the event below carries the rating in both cases.
    if (m_currentRating >= m_minStarsToForwardToRealRating) {
        engine::Application::OpenURL(m_ratingURL_android);
    }
    EventManager::QueueEvent(Event_ReviewPrompt(m_currentRating));
}

void UIReviewPrompt::OnClickedClose() {
    // After a confirmation the thank-you state closes on its own.
    if (m_closeTimer.State() != TimerState::Disabled) {
        return;
    }
    // Zero stands for leaving without a rating; the base IsAbleToConfirm keeps a confirmed rating
    // above it.
    EventManager::QueueEvent(Event_ReviewPrompt(0));
    if (UIManager* manager = UIManager::InstanceBase()) {
        manager->RemoveUIElement(this);
    }
}

} // namespace helpers
