// The review prompt as a player meets it: stars choose a rating, confirm is possible once one is
// chosen, a confirmed rating thanks, remembers the review, opens the store page only from the
// threshold up and closes itself after its real-time delay; close announces 0; a click outside
// deactivates it silently. Presses go through the real pointer input.
#include "RecordingPlatform.h"
#include "ReviewPromptTestSupport.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"

using namespace engine;
using namespace helpers;
using namespace testing_support;

namespace {

// Gives each test its own data directory, a platform that records opened pages and a log of
// announced ratings, so what a tap causes can be read back from outside the prompt. Stored
// preferences, the session flag, the platform pointer and the time scale are all static state,
// which is why SetUp and TearDown set or reset them around each test.
class UIReviewPromptTest : public UIManagerFixture {
protected:
    void SetUp() override {
        UIManagerFixture::SetUp();
        // The data path and the platform are in place before Init, so nothing started there runs
        // without them.
        Application::SetPersistentDataPath(m_dir.string());
        Application::SetPlatformServices(&m_platform);
        // The flag is static and would otherwise survive from the test before; the last test
        // relies on it being false at its start.
        UIReviewPrompt::ResetPlaySessionForTests();
        Init();
        m_events = std::make_unique<ReviewPromptEventLog>();
    }
    void TearDown() override {
        m_events.reset();
        // One test stops the time scale, so it is put back here, where it also happens after a
        // failed expectation.
        Time::SetTimeScale(1.f);
        Application::SetPlatformServices(nullptr);
        UIManagerFixture::TearDown();
        Application::SetPersistentDataPath("");
    }
    // The template is held in m_template so that it outlives this call; a second Show in the same
    // test replaces it. One frame has already run when the caller gets the prompt.
    UIReviewPrompt& Show(const std::string& url = kTestRatingURL, float autoClose = 0.f) {
        m_template = ReviewPromptTemplate(url, autoClose);
        auto* prompt = dynamic_cast<UIReviewPrompt*>(
            m_manager->AddUIElement(m_template.get(), UILifeTime::Permanent, false, 10000));
        EXPECT_NE(prompt, nullptr);
        Frames(1);
        return *prompt;
    }
    void Tap(Button* button) { Click(CenterOf(*button->GetComponent<RectTransform>())); }
    // Ratings count from 1 and the buttons from 0, so rating 4 presses m_starButtons[3]. The
    // rating must be at least 1.
    void TapStar(UIReviewPrompt& prompt, int rating) { Tap(prompt.m_starButtons[size_t(rating - 1)].Get()); }
    /// Delivers what the prompt queued on the bus.
    std::vector<int> Announced() {
        EventManager::Process(1.f);
        // The log is returned whole, not just what is new since the last call: an unchanged list
        // after another tap means that tap announced nothing.
        return m_events->ratings;
    }
    // Counts the stars in the clicked colour and also expects each other star to be exactly
    // kStarGrey, so a star left in some third colour fails the test.
    int ColouredStars(const UIReviewPrompt& prompt) const {
        int coloured = 0;
        for (const auto& star : prompt.m_starButtons) {
            const Color c = star->GetComponent<Image>()->GetColor();
            if (c == prompt.m_starClickedColor) {
                ++coloured;
            } else {
                EXPECT_EQ(c, kStarGrey);
            }
        }
        return coloured;
    }

    ScratchDir m_dir{"holdrun-review"};
    RecordingPlatform m_platform;
    std::shared_ptr<Prefab> m_template;
    std::unique_ptr<ReviewPromptEventLog> m_events;
};

TEST_F(UIReviewPromptTest, AConfirmedRatingThanksRemembersAndOpensTheStoreFromTheThreshold) {
    struct Case {
        int rating;
        bool storeOpened;
    };
    // 3 and 4 lie on either side of the threshold; ending with 1 after two ratings that open the
    // store shows that nothing carries over between rounds.
    for (const Case c : {Case{3, false}, Case{4, true}, Case{5, true}, Case{1, false}}) {
        SCOPED_TRACE(c.rating);
        // Without this the stored mark of the round before would make HasDoneReview true before
        // anything is tapped.
        PlayerPrefs::DeleteAll();
        m_platform.opened.clear();
        m_events->ratings.clear();
        UIReviewPrompt& prompt = Show();
        EXPECT_FALSE(UIReviewPrompt::HasDoneReview());
        TapStar(prompt, c.rating);
        Tap(prompt.m_confirmRateButton.Get());
        EXPECT_EQ(Announced(), std::vector<int>{c.rating});
        EXPECT_EQ(m_platform.opened,
                  c.storeOpened ? std::vector<std::string>{kTestRatingURL} : std::vector<std::string>{});
        EXPECT_TRUE(UIReviewPrompt::HasDoneReview());
        EXPECT_EQ(PlayerPrefs::GetInt("review_prompt_done"), 1);
        // The prompt has to be gone before the next round, which looks up and shows one under the
        // same name.
        Frames(3);
        EXPECT_EQ(m_manager->GetUIElement("ReviewPrompt"), nullptr) << "removed once its delay of 0 passed";
    }
}

TEST_F(UIReviewPromptTest, StarsCanChangeFreelyAndConfirmWaitsForOne) {
    UIReviewPrompt& prompt = Show();
    Frames(1);
    EXPECT_FALSE(prompt.m_confirmRateButton->Interactable());
    Tap(prompt.m_confirmRateButton.Get());
    EXPECT_TRUE(Announced().empty()) << "no rating chosen yet";
    EXPECT_FALSE(UIReviewPrompt::HasDoneReview());
    TapStar(prompt, 4);
    EXPECT_EQ(ColouredStars(prompt), 4);
    // Going down from 4 to 2 must turn the third and fourth star grey again, not just colour the
    // first two.
    TapStar(prompt, 2);
    EXPECT_EQ(ColouredStars(prompt), 2);
    EXPECT_TRUE(prompt.m_confirmRateButton->Interactable());
    Tap(prompt.m_confirmRateButton.Get());
    EXPECT_EQ(Announced(), std::vector<int>{2});
    EXPECT_TRUE(m_platform.opened.empty());
}

TEST_F(UIReviewPromptTest, AfterConfirmingTheThanksStayForTheRealTimeDelayAndCloseIsIgnored) {
    UIReviewPrompt& prompt = Show(kTestRatingURL, 1.5f);
    TapStar(prompt, 5);
    Tap(prompt.m_confirmRateButton.Get());
    EXPECT_FALSE(prompt.m_mainParentObject->ActiveSelf());
    EXPECT_TRUE(prompt.m_thankYouObject->ActiveSelf());
    Tap(prompt.m_closeButton.Get());
    EXPECT_EQ(Announced(), std::vector<int>{5}) << "close announces nothing after a rating";
    // The delay runs on real time: a paused game does not hold the thanks open.
    Time::SetTimeScale(0.f);
    // Ten frames of 0.13 s make 1.3 s, still under the 1.5 s delay. The next ten add 0.5 s and
    // pass it, and one more frame leaves time for the removal.
    Frames(10, 1.3 / 10);
    EXPECT_NE(m_manager->GetUIElement("ReviewPrompt"), nullptr);
    Frames(10, 0.05);
    Frames(1);
    EXPECT_EQ(m_manager->GetUIElement("ReviewPrompt"), nullptr);
}

TEST_F(UIReviewPromptTest, CloseAnnouncesNoRatingAndAClickOutsideOnlyDeactivates) {
    UIReviewPrompt& closed = Show();
    Tap(closed.m_closeButton.Get());
    EXPECT_EQ(Announced(), std::vector<int>{0});
    Frames(1);
    EXPECT_EQ(m_manager->GetUIElement("ReviewPrompt"), nullptr);
    // Closing without a rating does not count as a review, so the prompt is not marked as done.
    EXPECT_FALSE(UIReviewPrompt::HasDoneReview());

    UIReviewPrompt& outside = Show();
    // A star is chosen but not confirmed, so the click outside could wrongly hand in a 3; the log
    // must still hold just the 0 from the first prompt.
    TapStar(outside, 3);
    Click({40.f, 40.f});
    Frames(1);
    EXPECT_EQ(Announced(), std::vector<int>{0}) << "nothing more announced";
    EXPECT_FALSE(outside.GetGameObject().ActiveSelf());
    EXPECT_NE(m_manager->GetUIElement("ReviewPrompt"), nullptr) << "the copy stays, inactive";
}

TEST_F(UIReviewPromptTest, TheSessionFlagTheStarColoursAndTheMissingAddress) {
    EXPECT_FALSE(UIReviewPrompt::HasSeenReview());
    UIReviewPrompt& prompt = Show("");
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "No Rating URL on android assigned!"));
    EXPECT_TRUE(UIReviewPrompt::HasSeenReview());
    EXPECT_EQ(prompt.StarDefaultColor(), kStarGrey) << "taken from the first star";
    EXPECT_EQ(prompt.OutOfBoundsReaction(), WndOutOfBoundsReaction::Disable);
    // With the session flag cleared, the stored value is the one thing left that can make
    // HasSeenReview true.
    UIReviewPrompt::ResetPlaySessionForTests();
    PlayerPrefs::SetInt("review_prompt_done", 1);
    EXPECT_TRUE(UIReviewPrompt::HasSeenReview()) << "a rating from an earlier run counts";
}

} // namespace
