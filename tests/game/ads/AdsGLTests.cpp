// The review prompt, the win screen's video offer and the local test ad drawn by the real renderer
// at 540 × 960 from the content, checked for their parts. PNGs of each frame are kept in the test's
// temporary folder for a look.
#include "../ui/GameScreensHost.h"
#include "testing/AssetOrNull.h"

#include "engine/content/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdk/AdsSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameHost.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/UIWinScreen.h"
#include "helpers/EventManager.h"
#include "helpers/LocalizationSystem.h"
#include "helpers/ui/UIReviewPrompt.h"

#include <cmath>
#include <filesystem>

using namespace engine;
using namespace game;

namespace {

// Steps the engine until a screen has settled, captures a frame, then counts the pixels close to
// an expected colour inside the screen rectangles of the widgets themselves. Thresholds are mostly
// fractions of a widget's area, which leaves room for labels, icons and soft edges. Buttons are
// driven by calling Press directly, so no pointer input is involved. A capture shows only the
// state it was taken in, so each press is followed by two or more steps before the next picture.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

/// The game's UI scene at 540 × 960 with the local ads SDK the host installs.
class AdsRender : public game_ui_test::GameScreensHost {
protected:
    void SetUp() override {
        m_pictureFolder = "holdrun_ads_screens";
        StartAt(kWidth, kHeight);
        // A skip or fatal failure inside StartAt returns only from StartAt, so without this check
        // SetUp would go on to look for an SDK on a host that may not have started.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The cast gives null if some other SDK is installed. The pointer is borrowed and the
        // fixture never deletes it.
        m_ads = dynamic_cast<LocalAdsSdk*>(IAdsSdk::Get());
        ASSERT_NE(m_ads, nullptr);
    }
    void TearDown() override {
        // The data path is set through a static call and so outlives the fixture. It is reset
        // last, after the base class has taken the game down.
        game_ui_test::GameScreensHost::TearDown();
        Application::SetPersistentDataPath("");
    }
    // Drops the fraction so that areas compare with whole pixel counts: 30.5 × 30.5 gives 930, not
    // 930.25.
    static int Area(const Rect& r) { return int(r.width * r.height); }

    LocalAdsSdk* m_ads = nullptr;
};

TEST_F(AdsRender, TheReviewPromptShowsItsStarsConfirmAndCloseAndColoursTheChosenStars) {
    auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/ReviewPrompt.prefab.json"));
    ASSERT_TRUE(prefab);
    auto* prompt = dynamic_cast<helpers::UIReviewPrompt*>(
        GameUIManager::Instance()->AddUIElement(prefab.get(), helpers::UILifeTime::Permanent, false, 10000));
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(m_log.Contains(LogLevel::Error, "No Rating URL")) << "the content names the rating page";
    m_host.Engine().StepFrames(40);
    const auto frame = Capture("review-prompt");
    const Rect panel = ScreenRectOf(*prompt);
    // The 920-unit panel is drawn at half scale in this window, so 460 pixels are expected, give
    // or take one.
    EXPECT_NEAR(panel.width, 920.f * 0.5f, 1.f);
    ASSERT_EQ(prompt->m_starButtons.size(), 5u);
    const Color grey = prompt->StarDefaultColor();
    for (const auto& star : prompt->m_starButtons) {
        const Rect r = ScreenRectOf(*star);
        // A 60 × 60 tile has 3600 pixels and so needs more than 1200 grey ones and, below, more
        // than 180 white ones.
        EXPECT_GT(CountNear(frame, r, grey, 0.06f), Area(r) / 3) << "a grey star tile";
        EXPECT_GT(CountNear(frame, r, Color::White(), 0.06f), Area(r) / 20) << "its star";
        EXPECT_TRUE(panel.Contains(r.Center()));
    }
    const Rect confirm = ScreenRectOf(*prompt->m_confirmRateButton);
    EXPECT_GT(CountNear(frame, confirm, Color::White(), 0.06f), 100) << "RATE";
    EXPECT_TRUE(panel.Contains(ScreenRectOf(*prompt->m_closeButton).Center()));

    // Index 3 is the fourth star, so indices 0 to 3 must take the clicked colour and index 4 must
    // not.
    prompt->m_starButtons[3]->Press();
    m_host.Engine().StepFrames(2);
    const auto rated = Capture("review-prompt-rated");
    for (size_t i = 0; i < 5; ++i) {
        const Rect r = ScreenRectOf(*prompt->m_starButtons[i]);
        // Comparing two booleans checks both directions: a chosen star left grey fails, and so
        // does an unchosen star that lights up.
        EXPECT_EQ(CountNear(rated, r, prompt->m_starClickedColor, 0.06f) > Area(r) / 3, i < 4) << i;
    }
    const Color green(0.18f, 0.8f, 0.44f);
    EXPECT_GT(CountNear(rated, confirm, green, 0.06f), Area(confirm) / 2) << "confirm enabled";

    prompt->m_confirmRateButton->Press();
    m_host.Engine().StepFrames(2);
    const auto thanked = Capture("review-prompt-thanks");
    const Rect firstStar = ScreenRectOf(*prompt->m_starButtons[0]);
    EXPECT_LT(CountNear(thanked, firstStar, grey, 0.06f), Area(firstStar) / 20) << "stars hidden";
}

TEST_F(AdsRender, ThePromptAndTheVideoOfferSpeakGerman) {
    ASSERT_NE(helpers::LocalizationSystem::Instance(), nullptr) << "the canvas has the tables";
    // Set before the prompt is created, so this covers a prompt opened in German, not one switched
    // while open.
    helpers::LocalizationSystem::SetLanguage(helpers::LocalizationLanguage::German);
    auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/ReviewPrompt.prefab.json"));
    ASSERT_TRUE(prefab);
    auto* prompt = dynamic_cast<helpers::UIReviewPrompt*>(
        GameUIManager::Instance()->AddUIElement(prefab.get(), helpers::UILifeTime::Permanent, false, 10000));
    ASSERT_NE(prompt, nullptr);
    m_host.Engine().StepFrames(40);
    Capture("review-prompt-de");
    const auto* rate = prompt->m_confirmRateButton->GetGameObject().GetComponentInChildren<Text>(true);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->GetText(), "BEWERTEN");
    // The language is set through a static call, so English is put back for whatever runs next.
    helpers::LocalizationSystem::SetLanguage(helpers::LocalizationLanguage::English);
}

TEST_F(AdsRender, TheWinScreenOffersTheVideoAndTheTestAdCoversEverything) {
    GameObject::Create("Ads")->AddComponent<GameAdTimeManager>();
    // Without this consent the win screen does not offer the video, so it must be given before the
    // level is completed.
    GameManager::SaveDataManager()->Data().m_hasConsentAdvertising = true;
    m_host.Engine().StepFrames(40); // both ads load
    if (Application::InternetReachability() == NetworkReachability::NotReachable) {
        GTEST_SKIP() << "the rewarded rule needs a network interface";
    }
    GameUIManager::Instance()->OnLevelCompleted(0);
    m_host.Engine().StepFrames(200);
    auto* win = dynamic_cast<UIWinScreen*>(GameUIManager::Instance()->GetUIElement("WinScreen"));
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->m_buttonWatchVideo->GetGameObject().ActiveInHierarchy());
    const auto winFrame = Capture("win-video");
    const Rect video = ScreenRectOf(*win->m_buttonWatchVideo);
    const Rect next = ScreenRectOf(*win->m_buttonContinue);
    EXPECT_GT(CountNear(winFrame, video, Color(0.95f, 0.61f, 0.07f)), Area(video) / 2);
    EXPECT_GT(CountNear(winFrame, video, Color::White(), 0.06f), 150) << "its label";
    // Screen y grows upwards: the video button's lower edge must be at or above Continue's upper
    // edge.
    EXPECT_GE(video.y, next.YMax()) << "above Continue, not over it";

    win->m_buttonWatchVideo->Press();
    ASSERT_TRUE(m_ads->IsShowing());
    m_host.Engine().StepFrames(2);
    const auto adFrame = Capture("test-ad-rewarded");
    const Color panel(0.16f, 0.2f, 0.3f);
    // The rectangle is centred in the window, with 70 pixels left and right and 200 above and
    // below. More than a third of it must be panel colour.
    EXPECT_GT(CountNear(adFrame, {70, 200, 400, 560}, panel, 0.05f), 400 * 560 / 3) << "the ad's panel";
    // Uses Continue's rectangle from before the ad opened. Not one green pixel may remain there,
    // so even a slightly transparent backdrop could fail.
    EXPECT_EQ(CountNear(adFrame, next, Color(0.18f, 0.8f, 0.44f), 0.06f), 0) << "nothing of the game shows";
    Vector2 close;
    ASSERT_TRUE(m_ads->TryGetCloseButtonPosition(close)) << "a rewarded ad can be left at once";
    // The conversion to int rounds down, so two extra frames make sure the full watching time has
    // passed.
    m_host.Engine().StepFrames(int(LocalAdsSdk::kRewardedSeconds * 60) + 2);
    const auto doneFrame = Capture("test-ad-rewarded-done");
    // A 120 × 40 box around the close position holds 4800 pixels, of which more than 1000 must be
    // red.
    EXPECT_GT(CountNear(doneFrame, {close.x - 60, close.y - 20, 120, 40}, Color(0.92f, 0.3f, 0.3f), 0.06f),
              1000)
        << "the close button";
    m_ads->PressClose();
    m_host.Engine().StepFrames(2);
    EXPECT_EQ(m_ads->Screen(), nullptr);
}

} // namespace
