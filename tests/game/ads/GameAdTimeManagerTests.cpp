// The game's ads with the real content, played through the scripted pointer: Continue after a win
// shows an interstitial exactly when the pacing allows it (and the player consented), the next level
// loads only once the ad has been closed with its button, the review prompt comes when no ad does,
// its outcome reaches the analytics log as "rate_us", and the win screen's video triples the win's
// coins only when watched to its end.
#include "ScratchDir.h"

#include "engine/content/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Backends.h"
#include "engine/sdk/AdsSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/level/LevelManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/UIWinScreen.h"
#include "helpers/EventManager.h"
#include "helpers/ui/UIReviewPrompt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace game;

namespace {

/// The game reachable on the network whatever the machine running the test says.
class GameAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        helpers::EventManager::ResetForTests();
        helpers::UIReviewPrompt::ResetPlaySessionForTests();
        m_host = std::make_unique<GameHost>();
        GameHost::Options options;
        options.contentDir = HOLDRUN_CONTENT_DIR;
        options.dataDir = m_dir.string();
        options.backends = GameHost::Options::Backends::Headless;
        ASSERT_TRUE(m_host->Start(options));
        m_input = engine::GetScriptedInput(m_host->Engine());
        ASSERT_NE(m_input, nullptr);
        ASSERT_TRUE(RunUntil([] { return LevelManager::Instance() && GameAdTimeManager::Instance(); }, 10));
        // The consent window of a first start is answered first, as a player does.
        engine::Vector2 acceptAll;
        if (RunUntil(
                [&] { return GameUIManager::Instance()->TryGetPrivacyPolicyAcceptAllPosition(acceptAll); },
                2)) {
            Tap(acceptAll);
        }
        ASSERT_TRUE(RunUntil([] { return !GameUIManager::Instance()->IsPrivacyPolicyWindowActive(); }, 5));
        m_ads = dynamic_cast<engine::LocalAdsSdk*>(engine::IAdsSdk::Get());
        ASSERT_NE(m_ads, nullptr);
        Frames(60); // the ads load
        ASSERT_TRUE(m_ads->IsReady(engine::AdFormat::Interstitial));
    }
    void TearDown() override {
        m_host.reset();
        helpers::EventManager::ResetForTests();
        engine::Assets::ClearCache();
        engine::Application::SetPersistentDataPath("");
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_host->Engine().Step(1.0 / 60.0);
        }
    }
    template <class Pred> bool RunUntil(Pred pred, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !pred(); ++i) {
            Frames(1);
        }
        return pred();
    }
    /// A press and release at a screen position, a frame each, as a finger does.
    void Tap(engine::Vector2 at) {
        m_input->PointerDown(at);
        Frames(1);
        m_input->PointerUp();
        Frames(1);
    }
    /// The current level is won with the save record as given; the win screen opens.
    UIWinScreen& Win(int completedLevels, bool consent) {
        SaveData& save = GameManager::SaveDataManager()->Data();
        save.m_numCompletedLevels = completedLevels;
        save.m_hasConsentAdvertising = consent;
        LevelManager::OnLevelCompleted.Invoke(GameManager::CurrentLevelIndex());
        engine::Vector2 at;
        EXPECT_TRUE(
            RunUntil([&] { return GameUIManager::Instance()->TryGetScreenButtonPosition(true, at); }, 10));
        auto* screen = dynamic_cast<UIWinScreen*>(GameUIManager::Instance()->GetUIElement("WinScreen"));
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    /// Taps Continue on the open win screen.
    void Continue() {
        engine::Vector2 at;
        ASSERT_TRUE(GameUIManager::Instance()->TryGetScreenButtonPosition(true, at));
        Tap(at);
    }
    /// Waits for the close button of the ad or the prompt on screen and taps it.
    void CloseOverlay() {
        engine::Vector2 at;
        ASSERT_TRUE(RunUntil([&] { return GameAdTimeManager::TryGetOverlayClosePosition(at); }, 10));
        Tap(at);
    }
    std::vector<std::string> Lines(const std::string& file, const std::string& fragment) {
        std::ifstream in(engine::FileSystem::Join(m_dir.string(), file));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (line.find(fragment) != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    engine::LogCapture m_log;
    testing_support::ScratchDir m_dir{"holdrun-gameads"};
    std::unique_ptr<GameHost> m_host;
    engine::ScriptedInput* m_input = nullptr;
    engine::LocalAdsSdk* m_ads = nullptr;
};

TEST_F(GameAdsTest, ContinueShowsAnInterstitialExactlyWhenThePacingAllowsAndTheLevelWaitsForItsClose) {
    // 1. Too early in the game: no ad, no prompt, the next level at once.
    Win(0, true);
    Continue();
    EXPECT_FALSE(m_ads->IsShowing());
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
    EXPECT_FALSE(GameAdTimeManager::IsOverlayOpen());

    // 2. Allowed, but the player refused advertising: nothing shown, so the review prompt comes.
    Win(5, false);
    Continue();
    EXPECT_FALSE(m_ads->IsShowing());
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 2);
    EXPECT_TRUE(GameAdTimeManager::IsOverlayOpen()) << "the review prompt";
    CloseOverlay();
    ASSERT_TRUE(RunUntil([] { return !GameAdTimeManager::IsOverlayOpen(); }, 2));

    // 3. Allowed and consented: the ad, and the level behind it stays until it is closed.
    Win(5, true);
    Continue();
    ASSERT_TRUE(m_ads->IsShowing());
    Frames(60);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 2) << "the next level waits for the ad";
    const int32_t count = GameManager::SaveDataManager()->Data().m_levelCount;
    GameManager::Instance()->OnWinContinue(); // a second Continue while the ad shows changes nothing
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 2);
    CloseOverlay();
    EXPECT_FALSE(m_ads->IsShowing());
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 3);
    EXPECT_EQ(GameManager::SaveDataManager()->Data().m_levelCount, count + 1) << "the win counted once";
    EXPECT_FALSE(GameAdTimeManager::IsOverlayOpen()) << "no prompt after an ad";

    // 4. Within 15 s of that close: no ad.
    Win(6, true);
    Continue();
    EXPECT_FALSE(m_ads->IsShowing());
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 4);

    // 5. 15 s later it is allowed again.
    Frames(15 * 60);
    Win(7, true);
    Continue();
    EXPECT_TRUE(m_ads->IsShowing());
    CloseOverlay();
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 5);

    EXPECT_EQ(Lines("ads_events.jsonl", "\"shown\"").size(), 2u);
    const auto refused = Lines("ads_events.jsonl", "failed_to_show");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("\"placement\":\"level_complete\""), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find("no advertising consent"), std::string::npos) << refused[0];
    m_host.reset(); // the analytics SDK writes what it still holds
    const auto rated = Lines("analytics_events.jsonl", "\"rate_us\"");
    ASSERT_EQ(rated.size(), 1u);
    EXPECT_NE(rated[0].find("\"parameters\":{\"show_reason\":\"new_player\",\"rate_result\":0}"),
              std::string::npos)
        << rated[0];
}

TEST_F(GameAdsTest, AnInterstitialClosedWhileThePacingIsDisabledLetsTheGameGoOnWhenItIsBack) {
    Win(5, true);
    Continue();
    ASSERT_TRUE(m_ads->IsShowing());
    GameAdTimeManager::Instance()->SetEnabled(false);
    CloseOverlay();
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 0) << "nothing heard the close";
    GameAdTimeManager::Instance()->SetEnabled(true);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
    Win(6, true);
    Frames(16 * 60);
    Continue();
    EXPECT_TRUE(m_ads->IsShowing()) << "the next Continue is not taken for the old one";
}

TEST_F(GameAdsTest, AConfirmedRatingIsReportedAsRateUsAndOpensNoPromptAgain) {
    Win(3, false);
    Continue();
    helpers::UIReviewPrompt* prompt = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            auto* element = GameUIManager::Instance()->GetUIElement("ReviewPrompt");
            prompt = dynamic_cast<helpers::UIReviewPrompt*>(element);
            return prompt && prompt->Interactable() && !prompt->IsPlayingAnimation();
        },
        5));
    auto centre = [](engine::Button* b) {
        return b->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    };
    Tap(centre(prompt->m_starButtons.at(4).Get()));
    Tap(centre(prompt->m_confirmRateButton.Get()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("review_prompt_done"), 1);
    ASSERT_TRUE(RunUntil([] { return !GameAdTimeManager::IsOverlayOpen(); }, 5)) << "closes itself";
    EXPECT_EQ(Lines("ads_events.jsonl", "\"shown\"").size(), 0u);
    m_host.reset();
    const auto rated = Lines("analytics_events.jsonl", "\"rate_us\"");
    ASSERT_EQ(rated.size(), 1u);
    EXPECT_NE(rated[0].find("\"rate_result\":5"), std::string::npos) << rated[0];
}

TEST_F(GameAdsTest, TheWinScreensVideoTriplesTheCoinsOnlyWhenWatchedToTheEnd) {
    // Without consent the video is not offered.
    UIWinScreen& refused = Win(0, false);
    ASSERT_NE(refused.m_buttonWatchVideo.Get(), nullptr);
    EXPECT_FALSE(refused.m_buttonWatchVideo->GetGameObject().ActiveSelf());
    Continue();

    UIWinScreen& screen = Win(0, true);
    engine::Button* video = screen.m_buttonWatchVideo.Get();
    ASSERT_TRUE(video->GetGameObject().ActiveInHierarchy());
    GameProgressManager* progress = GameManager::Progress();
    const int64_t won = GameManager::Instance()->LastWinCoins();
    ASSERT_GT(won, 0);
    const int64_t before = progress->Coins();
    auto tapVideo = [&] {
        Tap(video->GetComponent<engine::RectTransform>()->ScreenRect().Center());
    };

    // Closed early: nothing, and the video is offered again once the next one has loaded.
    tapVideo();
    ASSERT_TRUE(m_ads->IsShowing());
    EXPECT_FALSE(video->GetGameObject().ActiveSelf()) << "hidden while the video plays";
    CloseOverlay();
    EXPECT_EQ(progress->Coins(), before);
    ASSERT_TRUE(RunUntil([&] { return video->GetGameObject().ActiveSelf(); }, 2));

    // Watched to its end: twice the win's coins more, and no second offer for this win.
    tapVideo();
    Frames(int(engine::LocalAdsSdk::kRewardedSeconds * 60) + 5);
    CloseOverlay();
    EXPECT_EQ(progress->Coins(), before + 2 * won);
    Frames(60);
    EXPECT_FALSE(video->GetGameObject().ActiveSelf());
    EXPECT_EQ(Lines("ads_events.jsonl", "reward_granted").size(), 1u);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1) << "still on the win screen";
}

} // namespace
