// UIReviewPrompt: the review window. A row of star buttons chooses a rating, confirm accepts it and
// close leaves without one. A confirmed rating is remembered in the preference "review_prompt_done",
// shows the thank-you state until the auto-close delay (real time) has passed, and opens the store's
// rating page when it reaches m_minStarsToForwardToRealRating. Both outcomes are announced on the
// event bus (Event_ReviewPrompt). A click outside the window deactivates it without an announcement.
#pragma once

#include "engine/core/Math.h"
#include "helpers/Timer.h"
#include "helpers/ui/UIWindow.h"

#include <string>
#include <vector>

namespace engine {
class Button;
}

namespace helpers {

class UIReviewPrompt : public UIWindow {
    ENGINE_COMPONENT(UIReviewPrompt, UIWindow)
public:
    static void Reflect(engine::TypeBuilder<UIReviewPrompt>& t);

    /// Star i (from 0) gives the rating i + 1.
    std::vector<engine::Ref<engine::Button>> m_starButtons;
    engine::Ref<engine::Button> m_confirmRateButton;
    engine::Ref<engine::Button> m_closeButton;
    /// The rating content, hidden after confirming.
    engine::Ref<engine::GameObject> m_mainParentObject;
    /// Shown after confirming; may be empty.
    engine::Ref<engine::GameObject> m_thankYouObject;
    /// The store's rating page.
    std::string m_ratingURL_android;
    /// The rating page of the other mobile platform's store; not read on this platform.
    std::string m_ratingURL_ios;
    /// Ratings at or above this open the store page.
    int32_t m_minStarsToForwardToRealRating = 4;
    /// Real seconds the thank-you state stays before the window is removed.
    float m_autoCloseTimeAfterRating = 0.f;
    engine::Color m_starClickedColor{1.f, 0.92156863f, 0.015686275f, 1.f};

    /// Preference key set to 1 once the player confirmed a rating.
    static constexpr const char* m_playerPrefKeyReviewPrompt = "review_prompt_done";

    /// Whether the player has confirmed a rating (in this run or an earlier one).
    static bool HasDoneReview();
    /// A prompt has been enabled in this run, or the player has confirmed a rating before.
    static bool HasSeenReview() { return m_hasSeenReviewThisPlaySession || HasDoneReview(); }
    /// Forgets that a prompt was seen in this run (tests, between cases).
    static void ResetPlaySessionForTests() { m_hasSeenReviewThisPlaySession = false; }

    int CurrentRating() const { return m_currentRating; }
    const Timer& CloseTimer() const { return m_closeTimer; }
    const engine::Color& StarDefaultColor() const { return m_starDefaultColor; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

protected:
    virtual bool IsAbleToConfirm() { return m_currentRating > 0; }
    virtual void OnClickedStarButton(int rating);
    virtual void OnClickedConfirmRate();
    virtual void OnClickedClose();

private:
    /// Set whenever a prompt is enabled; never cleared during the run.
    static inline bool m_hasSeenReviewThisPlaySession = false;

    int32_t m_currentRating = 0;
    Timer m_closeTimer;
    engine::Color m_starDefaultColor = engine::Color::White();
};

} // namespace helpers
