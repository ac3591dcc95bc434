// The analytics logger: the social SDK's queue before and after its initialisation, the level start
// and finish events with their time, progress and level description, the fail counter, the review
// prompt's result, and the level counters after a full round of continued wins.
#include "GameFixture.h"
#include "RecordingSdks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "game/analytics/FacebookManager.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/EventManager.h"
#include "helpers/LoadingScenePrefabEvent.h"

#include <cmath>

using game::FacebookManager;
using game::GameManager;
using namespace testing_support;

namespace {

// Runs the logger against two recording SDKs and compares the exact order of the calls they
// received. An event reaches the analytics recorder at once, while the social recorder gets it
// from a queue that empties on a frame after initialisation, which is why many tests step one
// frame before looking. The recorders and the consent must be in place before the logger is
// created, because it contacts the social SDK as it starts. This event stands in for the review
// prompt's own: it carries the id the logger listens for and a rating that a static hook reads
// out.
struct ReviewPromptEvent final : helpers::BaseEvent {
    explicit ReviewPromptEvent(int r) : BaseEvent(FacebookManager::kReviewPromptEventId), rating(r) {}
    int rating;
};

class FacebookManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The player agreed to analytics in the consent window.
        GameManager::SaveDataManager()->Data().m_hasConsentAnalytics = true;
        // The logger is never handed these objects, so they have to exist before CreateLogger
        // runs. Each test creates the logger itself and can first set up the SDK's state, such as
        // already initialised.
        m_social = std::make_unique<RecordingSocialSdk>();
        m_analytics = std::make_unique<RecordingAnalyticsSdk>();
    }
    void TearDown() override {
        // The hook is static and would otherwise stay set for the next test. The recorders are
        // released only after the game is gone, so a logger still alive during teardown has
        // something to call.
        FacebookManager::s_readReviewPromptRating = nullptr;
        GameFixture::TearDown();
        m_social.reset();
        m_analytics.reset();
    }
    // Puts the logger on the GameManager's own object, which owns it; callers only borrow the
    // reference. It starts inside AddComponent: the tests see "init" or "activate" recorded before
    // any frame has run.
    FacebookManager& CreateLogger() {
        return *GameManager::Instance()->GetGameObject().AddComponent<FacebookManager>();
    }
    std::unique_ptr<RecordingSocialSdk> m_social;
    std::unique_ptr<RecordingAnalyticsSdk> m_analytics;
};

TEST_F(FacebookManagerTest, EventsLoggedBeforeTheSocialSdkIsReadyReachItInOrderOnTheNextFrame) {
    FacebookManager& logger = CreateLogger();
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"init"}));
    logger.LogAppEvent("first", engine::SdkParameters().Add("n", 1));
    logger.LogAppEvent("second", engine::SdkParameters().Add("n", 2));
    // Frames passing without a finished initialisation must neither send nor lose what is queued.
    Frames(3);
    logger.LogAppEvent("third", engine::SdkParameters().Add("n", 3));
    EXPECT_EQ(EventNames(m_analytics->events), (std::vector<std::string>{"first", "second", "third"}))
        << "the analytics SDK gets each event at once";
    EXPECT_TRUE(m_social->events.empty());
    EXPECT_EQ(logger.m_eventQueue().size(), 3u);

    // Completion marks the logger ready and activates the app within the call itself, but the
    // queue waits for the next frame. Activation therefore comes before the first event.
    m_social->CompleteInit();
    EXPECT_TRUE(logger.m_initialized());
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"init", "activate"}));
    Frames(1);
    EXPECT_EQ(m_social->calls,
              (std::vector<std::string>{"init", "activate", "event:first", "event:second", "event:third"}));
    // The second event must still carry n = 2, which shows that parameters stay with their own
    // event while queued.
    EXPECT_EQ(IntParam(m_social->events[1].second, "n"), 2);
    // None of the three events was given a value to sum, so each arrives with the optional empty,
    // not with zero.
    EXPECT_EQ(m_social->valuesToSum, (std::vector<std::optional<float>>(3, std::nullopt)));
    EXPECT_TRUE(logger.m_eventQueue().empty());

    // Once ready, an event goes out on the frame after it was logged.
    logger.LogAppEvent("fourth", {});
    Frames(1);
    EXPECT_EQ(m_social->calls.back(), "event:fourth");
}

TEST_F(FacebookManagerTest, AnSdkAlreadyReadyWhenTheLoggerStartsReceivesTheQueue) {
    m_social->initialized = true; // initialised before this logger existed: no completion will come
    FacebookManager& logger = CreateLogger();
    // There is no "init" here: a ready SDK is activated straight away. Events still pass through
    // the queue and go out on the next frame.
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"activate"}));
    EXPECT_TRUE(logger.m_initialized());
    logger.LogAppEvent("first", engine::SdkParameters().Add("n", 1));
    logger.LogAppEvent("second", engine::SdkParameters().Add("n", 2));
    Frames(1);
    ASSERT_EQ(m_social->calls, (std::vector<std::string>{"activate", "event:first", "event:second"}));
    EXPECT_EQ(IntParam(m_social->events[1].second, "n"), 2);
    EXPECT_TRUE(logger.m_eventQueue().empty());
    EXPECT_EQ(EventNames(m_analytics->events), (std::vector<std::string>{"first", "second"}));
}

TEST_F(FacebookManagerTest, WithoutTheAnalyticsConsentNothingIsReported) {
    m_social->initialized = true;
    GameManager::SaveDataManager()->Data().m_hasConsentAnalytics = false;
    FacebookManager& logger = CreateLogger();
    logger.LogAppEvent("first", engine::SdkParameters().Add("n", 1));
    logger.SendLevelFinish(0, true);
    Frames(1);
    EXPECT_TRUE(m_social->calls.empty()) << "not even the app's activation";
    // An empty queue means the events were dropped, not held back. That is why "first" and the
    // level finish are still missing from the lists after consent is given below.
    EXPECT_TRUE(logger.m_eventQueue().empty());
    EXPECT_TRUE(m_analytics->events.empty());

    // A consent given later (in the settings' privacy window) applies from then on: the app's
    // activation comes first, then the next event.
    GameManager::SaveDataManager()->Data().m_hasConsentAnalytics = true;
    logger.LogAppEvent("second", engine::SdkParameters().Add("n", 2));
    Frames(1);
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"activate", "event:second"}));
    EXPECT_EQ(EventNames(m_analytics->events), (std::vector<std::string>{"second"}));
}

TEST_F(FacebookManagerTest, AResumeFindsAnSdkThatBecameReadyWithoutTellingTheLogger) {
    FacebookManager& logger = CreateLogger();
    logger.LogAppEvent("waiting", {});
    // Initialised by someone else; this logger's completion never arrives.
    m_social->initialized = true;
    // Throws the completion callback away, so the logger can learn of the ready SDK only by asking
    // again.
    m_social->pending = nullptr;
    // The logger does not check on every frame: the SDK is ready by now, yet the event stays
    // queued until the resume.
    Frames(2);
    EXPECT_TRUE(m_social->events.empty());
    // False means the app resumes. The logger becomes ready within this call, and the waiting
    // event follows one frame later.
    Engine().NotifyApplicationPause(false);
    EXPECT_TRUE(logger.m_initialized());
    Frames(1);
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"init", "activate", "event:waiting"}));
    EXPECT_TRUE(logger.m_eventQueue().empty());
}

TEST_F(FacebookManagerTest, AResumeActivatesTheAppOrRetriesAnUnfinishedInitialisation) {
    CreateLogger();
    Engine().NotifyApplicationPause(true);
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"init"})) << "pausing does nothing";
    Engine().NotifyApplicationPause(false);
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"init", "init"}));
    // Two requests but one completion give one "activate". The second one in the list below comes
    // from the resume that follows.
    m_social->CompleteInit();
    Engine().NotifyApplicationPause(false);
    EXPECT_EQ(m_social->calls, (std::vector<std::string>{"init", "init", "activate", "activate"}));
}

TEST_F(FacebookManagerTest, ThreeFailuresThenAWinSendFourFinishesEachTimedFromItsOwnStart) {
    FacebookManager& logger = CreateLogger();
    m_social->CompleteInit();
    LoadLevel("levels/Hazards.prefab.json");
    // Fractions show that times are cut, not rounded: 3.9 s is reported as 3. They also expose a
    // clock that is not restarted, since 2.5 + 1.2 would give 3 for the second attempt instead of
    // 1.
    const double attemptSeconds[] = {2.5, 1.2, 3.9, 1.6};
    std::vector<int> expectedProgress;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) {
            GameManager::Instance()->RestartLevel();
            Frames(1);
        }
        // Half a second of waiting. If it counted, 2.5 s would be reported as 3 and 1.6 s as 2.
        Frames(30); // waiting at the start does not count
        StartGameplay();
        Hold();
        Frames(static_cast<int>(std::lround(attemptSeconds[attempt] * 60)));
        helpers::Spline3DMovement* follower = PlayerMover()->m_splineMovement();
        // Read before the level ends, and no frame runs in between, so the runner cannot move on
        // before the logger takes its own reading. The cast cuts to a whole percent: 0.427 becomes
        // 42.
        expectedProgress.push_back(static_cast<int>(follower->m_progress() * 100.f));
        Release();
        if (attempt < 3) {
            Level().Fail();
        } else {
            Level().Win();
        }
        // Gives the social queue the frame it needs to send this attempt's events.
        Frames(1);
    }
    // The win that ended the fourth attempt neither adds to the count nor clears it.
    EXPECT_EQ(logger.m_failCount(), 3) << "retries of the same level keep counting";

    ASSERT_EQ(EventNames(m_social->events),
              (std::vector<std::string>{"level_start", "level_finish", "level_start", "level_finish",
                                        "level_start", "level_finish", "level_start", "level_finish"}));
    const char* results[] = {"lose", "lose", "lose", "win"};
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Starts and finishes alternate, so the finish of attempt n is at 2n + 1: attempt 2 is at
        // index 5.
        const engine::SdkParameters& finish = m_social->events[static_cast<size_t>(attempt * 2 + 1)].second;
        // The order of the keys is checked too: the finish's own three come first, then the same
        // five that describe the level in a start event.
        EXPECT_EQ(Keys(finish),
                  (std::vector<std::string>{"result", "time", "progress", "level_number", "level_name",
                                            "level_count", "level_loop", "level_random"}));
        EXPECT_EQ(StringParam(finish, "result"), results[attempt]);
        EXPECT_EQ(IntParam(finish, "time"), static_cast<int>(attemptSeconds[attempt]))
            << "attempt " << attempt;
        EXPECT_EQ(IntParam(finish, "progress"), expectedProgress[static_cast<size_t>(attempt)]);
        // A runner that never moved or had reached the end would make the progress comparison
        // above prove little.
        EXPECT_GT(IntParam(finish, "progress"), 0);
        EXPECT_LT(IntParam(finish, "progress"), 100);
        EXPECT_EQ(IntParam(finish, "level_number"), 1);
        EXPECT_EQ(StringParam(finish, "level_name"), "Level_1_Hazards");
    }
    const engine::SdkParameters& start = m_social->events[0].second;
    EXPECT_EQ(Keys(start), (std::vector<std::string>{"level_number", "level_name", "level_count",
                                                     "level_loop", "level_random"}));
    // Every start and finish flushes the analytics buffer right after reporting.
    int sends = 0;
    for (size_t i = 0; i < m_analytics->calls.size(); ++i) {
        if (m_analytics->calls[i] == "send") {
            ++sends;
            // A search limited to position 0 tests for a prefix. The check on i comes first
            // because i - 1 would wrap around at zero.
            EXPECT_TRUE(i > 0 && m_analytics->calls[i - 1].rfind("event:level_", 0) == 0);
        }
    }
    // Four attempts with one start and one finish each.
    EXPECT_EQ(sends, 8);
}

TEST_F(FacebookManagerTest, ARunnerStoppedHalfwayReportsHalfItsTrack) {
    CreateLogger();
    m_social->CompleteInit();
    LoadLevel("levels/Gap.prefab.json"); // a straight 8-unit track, nothing on it
    StartGameplay();
    Hold();
    helpers::Spline3DMovement* follower = PlayerMover()->m_splineMovement();
    // The runner really moves first, to 0.3 of the track, about 2.4 of its 8 units. After the
    // release it needs some frames to come to rest.
    ASSERT_TRUE(
        RunUntil([&] { return follower->m_currentDistance >= 0.3f * follower->m_splineLength(); }, 5));
    Release();
    ASSERT_TRUE(RunUntil([&] { return PlayerMover()->Speed() == 0.f; }, 5));
    // Standing still exactly halfway along the track.
    follower->m_currentDistance = 0.5f * follower->m_splineLength();
    Frames(1);
    ASSERT_FLOAT_EQ(follower->m_progress(), 0.5f);
    Level().Fail();
    Frames(1);
    const engine::SdkParameters& finish = m_social->events.back().second;
    EXPECT_EQ(StringParam(finish, "result"), "lose");
    EXPECT_EQ(IntParam(finish, "progress"), 50);
}

TEST_F(FacebookManagerTest, TheFailCountStartsOverOnlyWhenAnotherLevelIsLoaded) {
    FacebookManager& logger = CreateLogger();
    LoadLevel("levels/Hazards.prefab.json");
    StartGameplay();
    Level().Fail();
    // Calling the handler directly counts a second failure without playing the level again.
    logger.LevelManager_OnLevelFailed(0);
    EXPECT_EQ(logger.m_failCount(), 2);
    // Three events isolate the rule. The same level loaded keeps the count, another level merely
    // announced keeps it too, and only another level actually loaded clears it.
    helpers::LoadingScenePrefabEvent same(0, 0, true);
    helpers::EventManager::ProcessEventNow(same);
    helpers::LoadingScenePrefabEvent announcing(0, 1, false);
    helpers::EventManager::ProcessEventNow(announcing);
    EXPECT_EQ(logger.m_failCount(), 2);
    helpers::LoadingScenePrefabEvent other(0, 1, true);
    helpers::EventManager::ProcessEventNow(other);
    EXPECT_EQ(logger.m_failCount(), 0);
}

TEST_F(FacebookManagerTest, TheReviewPromptResultIsLoggedWithoutFlushingAndAdsSendNothing) {
    FacebookManager& logger = CreateLogger();
    // The cast is unchecked, so the hook is valid only while every event with the prompt's id is a
    // ReviewPromptEvent.
    FacebookManager::s_readReviewPromptRating = [](const helpers::BaseEvent& e) {
        return static_cast<const ReviewPromptEvent&>(e).rating;
    };
    // A rating of 0 is a prompt closed without rating, and it is still reported.
    ReviewPromptEvent closed(0);
    helpers::EventManager::ProcessEventNow(closed);
    logger.SendAdEvent(game::AdEventType::Rewarded, game::AdEventAction::Shown, "shop");
    // The single entry proves two things: no "send" follows, unlike after level events, and the ad
    // event left no trace.
    EXPECT_EQ(m_analytics->calls, (std::vector<std::string>{"event:rate_us"}));
    const engine::SdkParameters& rate = m_analytics->events[0].second;
    EXPECT_EQ(Keys(rate), (std::vector<std::string>{"show_reason", "rate_result"}));
    EXPECT_EQ(StringParam(rate, "show_reason"), "new_player");
    EXPECT_EQ(IntParam(rate, "rate_result"), 0);
    // The social SDK was never completed in this test, so the event is still waiting and can be
    // inspected in the queue.
    ASSERT_EQ(logger.m_eventQueue().size(), 1u);
    EXPECT_EQ(logger.m_eventQueue().front().appEventId, "rate_us");
}

TEST_F(FacebookManagerTest, ASecondLoggerStaysSilentAndLeavesTheFirstInPlace) {
    FacebookManager& first = CreateLogger();
    m_social->CompleteInit();
    engine::GameObject* other = engine::GameObject::Create("SecondGame");
    other->AddComponent<FacebookManager>();
    EXPECT_EQ(FacebookManager::Instance(), &first);
    LoadLevel("levels/Hazards.prefab.json");
    StartGameplay();
    // Two active loggers would each report the start, and the name would appear twice.
    EXPECT_EQ(EventNames(m_analytics->events), (std::vector<std::string>{"level_start"}));
    // The frame lets the destruction take effect. The second logger's end must not clear the
    // instance that belongs to the first.
    engine::Destroy(other);
    Frames(1);
    EXPECT_EQ(FacebookManager::Instance(), &first);
}

TEST_F(FacebookManagerTest, ANegativeLevelIndexAddsNoLevelDescription) {
    FacebookManager& logger = CreateLogger();
    engine::SdkParameters p;
    logger.AddLevelInfos(p, -1);
    EXPECT_TRUE(p.Entries().empty());
    // The finish is still sent for a negative index, with only its own three keys. It is read from
    // the analytics recorder, which needs neither a frame nor a finished initialisation.
    logger.SendLevelFinish(-1, false);
    EXPECT_EQ(Keys(m_analytics->events.back().second),
              (std::vector<std::string>{"result", "time", "progress"}));
}

} // namespace
