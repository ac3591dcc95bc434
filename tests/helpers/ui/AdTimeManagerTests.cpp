// Ad pacing: the interstitial and rewarded rules over completed levels, the moments the last ads
// closed (as the ads SDK reports them), the consent flag and the network; the review rule over the
// stored prompt moment in its text forms, the review being done and the frequency; and showing the
// prompt with its log lines.
#include "ReviewPromptTestSupport.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/sdk/AdsSdk.h"
#include "helpers/ui/AdTimeManager.h"

#include <chrono>
#include <optional>

using namespace engine;
using namespace helpers;
using namespace testing_support;

namespace {

/// The game's part, as plain fields.
class TestAdTimeManager final : public AdTimeManager {
    // The protected overrides below hand the rules whatever a test has put in the public fields,
    // so a case can change one input and leave the others at values that let ads through.
    ENGINE_COMPONENT(TestAdTimeManager, AdTimeManager)
public:
    // With no completed levels the level rules refuse, so a test raises this first: with the
    // default settings the cases below expect interstitials from 3 levels and the review prompt
    // from 2.
    int levels = 0;
    bool noAds = false;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // A count and not a flag, so that a test can tell a second prompt from a refused one.
    // HasSeenReviewPrompt turns true after the first save, yet the frequency test still expects a
    // second prompt.
    int savesOfSeenPrompt = 0;

protected:
    int GetLevelsCompletedCount() override { return levels; }
    bool HasSeenReviewPrompt() override { return savesOfSeenPrompt > 0; }
    void SaveHasSeenReviewPrompt() override { ++savesOfSeenPrompt; }
    bool HasPurchasedNoAds() override { return noAds; }
    NetworkReachability InternetReachability() const override { return reachability; }
};

/// An ads SDK that shows nothing; the tests raise its notifications.
class QuietAdsSdk final : public IAdsSdk {
public:
    void Load(AdFormat) override {}
    // No ad is ever ready here, and the cases still expect the rules to answer true: they decide
    // pacing alone, not whether an ad has been loaded.
    bool IsReady(AdFormat) const override { return false; }
    bool Show(AdFormat, const std::string&) override { return false; }
    bool IsShowing() const override { return false; }
    void SetHasUserConsent(bool consent) override { m_consent = consent; }
    bool HasUserConsent() const override { return m_consent; }

private:
    bool m_consent = false;
};

/// The preference's text for a UTC moment secondsAgo before now: ticks since 0001-01-01 + 2^62.
std::string StoredMomentSecondsAgo(double secondsAgo) {
    // Microseconds since 1970, the epoch of the system clock.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // One tick is 100 ns, so microseconds are multiplied by 10 and seconds by 1e7: 100 s ago takes
    // off 1,000,000,000 ticks. The large constant moves the start from 1970 back to year 1.
    const int64_t ticks = 621355968000000000LL + now * 10 - static_cast<int64_t>(secondsAgo * 1e7);
    // The top two bits hold the date kind, and 1 there means UTC. Ticks of the present, about
    // 6.4e17, stay far below 2^62 (about 4.6e18), so the sum leaves the kind intact and still fits
    // a signed 64-bit number.
    return std::to_string(ticks + (int64_t{1} << 62));
}

class AdTimeManagerTest : public UIManagerFixture {
protected:
    // The data folder and the ads SDK are in place before a test makes its manager, so that
    // preferences land in the scratch folder and the manager finds this SDK to listen to.
    void SetUp() override {
        UIManagerFixture::SetUp();
        Application::SetPersistentDataPath(m_dir.string());
        IAdsSdk::Install(&m_sdk);
        // This state is static and outlives a test in the same process, so it is reset before each
        // one.
        UIReviewPrompt::ResetPlaySessionForTests();
        // A second manager whose consent window has not been answered yet.
        m_pendingConsent = GameObject::Create("PendingConsentUI")->AddComponent<UIManager>();
        m_pendingConsent->m_privacyPolicyPrefab = MakeTemplate<TestWindow>("Consent");
        Init();
        Frames(1);
    }
    void TearDown() override {
        // The installed pointer is the address of a fixture member, so it has to be withdrawn
        // before m_sdk is destroyed along with the fixture.
        IAdsSdk::Install(nullptr);
        UIManagerFixture::TearDown();
        Application::SetPersistentDataPath("");
    }
    // Each call adds another "Ads" object, owned by the scene, and earlier managers stay alive
    // unless the test destroys them. The prompt template is shared between them.
    TestAdTimeManager& NewManager() {
        auto* manager = GameObject::Create("Ads")->AddComponent<TestAdTimeManager>();
        manager->m_reviewPromptPrefab = m_promptTemplate;
        return *manager;
    }
    /// The ads SDK reports a close of the format now.
    void Closed(AdFormat format) { m_sdk.OnAdClosed.Invoke(format, "placement"); }
    /// Runs frames for that many real seconds.
    void Wait(double seconds) { Frames(1, seconds); }

    ScratchDir m_dir{"holdrun-adtime"};
    QuietAdsSdk m_sdk;
    UIManager* m_pendingConsent = nullptr;
    // Built while the fixture is constructed, before SetUp runs. Showing a prompt copies the
    // template, so it can serve several prompts and managers.
    std::shared_ptr<Prefab> m_promptTemplate = ReviewPromptTemplate();
};

TEST_F(AdTimeManagerTest, TheAdRulesFollowLevelsCloseMomentsConsentAndTheNetwork) {
    constexpr auto kOffline = NetworkReachability::NotReachable;
    constexpr auto kCarrier = NetworkReachability::ReachableViaCarrierDataNetwork;
    constexpr auto kLocal = NetworkReachability::ReachableViaLocalAreaNetwork;
    struct Case {
        const char* name;
        int levels;
        std::optional<double> sinceInterstitial; ///< seconds since its close; none: never closed
        std::optional<double> sinceRewarded;
        // Picks the UIManager whose Init is the last one called before the checks: the usual one
        // for true, the one with the unanswered consent window for false. Running it in each case
        // also undoes the choice of the case before.
        bool consentDone;
        NetworkReachability reachability;
        bool interstitial;
        bool rewarded;
        // Changes settings on the manager made for this case alone; null keeps the defaults. The
        // lambdas capture nothing, which is what lets them convert to a plain function pointer.
        void (*tune)(AdTimeManager&) = nullptr;
    };
    // With the default settings an interstitial needs 3 levels and 15 s since the last one, which
    // 14.5 and 15.05 straddle with a margin for float time. Rewarded ads ignore the level count,
    // and a rewarded close holds back an interstitial only once rv_inter_delay is set.
    const Case cases[] = {
        {"too few levels", 2, {}, {}, true, kLocal, false, true},
        {"enough levels, no ad closed yet", 3, {}, {}, true, kLocal, true, true},
        {"interstitial closed 14.5 s ago", 3, 14.5, {}, true, kLocal, false, true},
        {"interstitial closed just over 15 s ago", 3, 15.05, {}, true, kLocal, true, true},
        {"rewarded closed 10 s ago, no delay", 3, {}, 10.0, true, kLocal, true, true},
        {"rewarded closed 29 s ago, delay 30",
         3,
         {},
         29.0,
         true,
         kLocal,
         false,
         true,
         [](AdTimeManager& m) {
             // The delay runs from the rewarded close: 29 s is less than 30, so the interstitial
             // is refused although none was ever closed.
             m.rv_inter_delay = 30;
         }},
        {"rewarded closed 31 s ago, delay 30", 3, 40.0, 31.0, true, kLocal, true, true,
         [](AdTimeManager& m) {
             // Both gaps have passed here: 40 s is more than the 15 between interstitials, and 31
             // s is more than the 30 after a rewarded ad.
             m.rv_inter_delay = 30;
         }},
        {"rewarded closed 5 s ago, frequency 20",
         5,
         {},
         5.0,
         true,
         kLocal,
         true,
         false,
         [](AdTimeManager& m) {
             // This gap lies between rewarded ads only. 5 s is less than 20, so the rewarded ad is
             // refused, while the interstitial has no delay after a rewarded close and stays
             // allowed.
             m.ad_reward_frequency = 20;
         }},
        {"consent window not answered", 3, {}, {}, false, kLocal, false, true},
        {"offline", 3, {}, {}, true, kOffline, false, false},
        {"carrier data only", 3, {}, {}, true, kCarrier, true, true},
        {"ads switched off",
         3,
         {},
         {},
         true,
         kLocal,
         false,
         false,
         [](AdTimeManager& m) {
             // Levels, consent and network would all allow both ads, so the two switches alone
             // cause the refusals.
             m.ad_inter = m.ad_reward = 0;
         }},
        {"first interstitial after level 1",
         1,
         {},
         {},
         true,
         kLocal,
         true,
         true,
         [](AdTimeManager& m) {
             // Lowering the limit to 1 lets a single level pass, where the default refuses even 2.
             m.min_level_interstitial = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager has heard no closes, so the moments of the case before cannot count in
        // this one.
        TestAdTimeManager& manager = NewManager();
        manager.levels = c.levels;
        manager.reachability = c.reachability;
        if (c.tune) {
            c.tune(manager);
        }
        // The earlier close first, so that each is the given time ago at the end.
        const double inter = c.sinceInterstitial.value_or(-1.0);
        // -1 marks a format that never closed. It sorts below any real time, so a lone close
        // always comes out as the first of the two.
        const double rewarded = c.sinceRewarded.value_or(-1.0);
        const bool interFirst = inter >= rewarded;
        const double first = interFirst ? inter : rewarded;
        const double second = interFirst ? rewarded : inter;
        if (first >= 0.0) {
            Closed(interFirst ? AdFormat::Interstitial : AdFormat::Rewarded);
            // For 40 and 31 the interstitial closes, 9 s pass, the rewarded ad closes and 31 s
            // more pass, which leaves them 40 s and 31 s old. With one close the other is -1, and
            // raising that to 0 makes the wait exactly the time asked for: 14.5 s and not 15.5.
            Wait(first - std::max(second, 0.0));
        }
        if (second >= 0.0) {
            Closed(interFirst ? AdFormat::Rewarded : AdFormat::Interstitial);
            Wait(second);
        }
        (c.consentDone ? m_manager : m_pendingConsent)->Init(nullptr, nullptr, 2, 1, -1);
        EXPECT_EQ(manager.IsAllowedToShowInterstitialAd(), c.interstitial);
        EXPECT_EQ(manager.IsAllowedToShowRewardedAd(), c.rewarded);
        // The frame lets the destruction take effect, so that this manager does not go on hearing
        // closes during the next case.
        Destroy(&manager.GetGameObject());
        Frames(1);
    }
}

// A close that arrives while the object is inactive is lost and not made up for later: the moment
// stays at 0, which stands for no close heard.
TEST_F(AdTimeManagerTest, ClosesAreHeardOnlyFromTheInstalledSdkWhileEnabled) {
    TestAdTimeManager& manager = NewManager();
    manager.levels = 3;
    manager.GetGameObject().SetActive(false);
    Closed(AdFormat::Interstitial);
    EXPECT_EQ(manager.TimeLastInterstitialAdClosed(), 0.f);
    manager.GetGameObject().SetActive(true);
    Closed(AdFormat::Interstitial);
    // SetUp has already run a frame, so the clock is past zero and a close heard now can be told
    // from none.
    EXPECT_GT(manager.TimeLastInterstitialAdClosed(), 0.f);
    // Three levels would allow the interstitial, so this refusal shows that the moment just
    // recorded is used by the rule.
    EXPECT_FALSE(manager.IsAllowedToShowInterstitialAd());
    EXPECT_EQ(manager.TimeLastRewardedAdClosed(), 0.f) << "each format has its own moment";
}

TEST_F(AdTimeManagerTest, TheReviewRuleReadsTheStoredMomentInEveryTextForm) {
    struct Case {
        const char* name;
        std::optional<std::string> stored; ///< none: the key is missing
        int frequency;
        bool allowed;
    };
    // Text that cannot be read as a whole 64-bit number counts as no earlier prompt, so a damaged
    // preference allows the prompt instead of blocking it for good. With readable text the age
    // decides: 100 s is under 180 and refused, 200 s is over it, and 100 s is enough once the
    // frequency is 60.
    const Case cases[] = {
        {"missing", std::nullopt, 180, true},
        {"zero", "0", 180, true},
        {"not a number", "yesterday", 180, true},
        {"number with trailing text", "5250000000000000000x", 180, true},
        {"beyond 64 bits", "99999999999999999999", 180, true},
        {"shown 100 s ago", StoredMomentSecondsAgo(100), 180, false},
        {"shown 200 s ago", StoredMomentSecondsAgo(200), 180, true},
        {"shown 100 s ago, frequency 60", StoredMomentSecondsAgo(100), 60, true},
        {"shown just now, frequency 0", StoredMomentSecondsAgo(0), 0, true},
    };
    // One manager serves the whole table, because the rule reads the preference and the frequency
    // again on each call.
    TestAdTimeManager& manager = NewManager();
    manager.levels = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            PlayerPrefs::SetString(AdTimeManager::m_timeLastReviewPromptKey, *c.stored);
        } else {
            // Preferences last from case to case, so a missing key has to be made by deleting it.
            PlayerPrefs::DeleteKey(AdTimeManager::m_timeLastReviewPromptKey);
        }
        manager.review_prompt_frequency = c.frequency;
        EXPECT_EQ(manager.IsAllowedToShowReviewPrompt(), c.allowed);
    }
}

// Each step changes one condition while the others keep allowing the prompt, so a refusal has a
// single possible cause. The switch is put back to 1 before the next condition is tried.
TEST_F(AdTimeManagerTest, TheReviewRuleNeedsItsSwitchLevelsAndNoFinishedCustomReview) {
    TestAdTimeManager& manager = NewManager();
    manager.levels = 1;
    EXPECT_FALSE(manager.IsAllowedToShowReviewPrompt()) << "fewer than 2 levels";
    manager.levels = 2;
    EXPECT_TRUE(manager.IsAllowedToShowReviewPrompt());
    manager.review_prompt_enabled = 0;
    EXPECT_FALSE(manager.IsAllowedToShowReviewPrompt());
    manager.review_prompt_enabled = 1;
    PlayerPrefs::SetInt(UIReviewPrompt::m_playerPrefKeyReviewPrompt, 1);
    EXPECT_FALSE(manager.IsAllowedToShowReviewPrompt()) << "the custom prompt was answered";
    // The stored answer belongs to the custom window. With that window turned off the same
    // preference no longer blocks the prompt.
    manager.m_useCustomReviewPrompt = false;
    EXPECT_TRUE(manager.IsAllowedToShowReviewPrompt());
}

TEST_F(AdTimeManagerTest, ThePromptIsShownOnceInItsFrequencyAndNeverAfterARatingEvenAfterARestart) {
    TestAdTimeManager& manager = NewManager();
    manager.levels = 2;
    manager.ShowReviewPromptIfAllowed();
    EXPECT_TRUE(m_log.Contains(LogLevel::Info, "ShowReviewPromptIfAllowed"));
    EXPECT_TRUE(m_log.Contains(LogLevel::Info, "android request review via custom window"));
    EXPECT_EQ(manager.savesOfSeenPrompt, 1);
    UIElement* prompt = m_manager->GetUIElement("ReviewPrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->Layer(), 10000);
    EXPECT_FALSE(prompt->HasDisabledOthers()) << "not modal";
    // The stored moment is now, in ticks with the UTC kind on top.
    const std::string stored = PlayerPrefs::GetString(AdTimeManager::m_timeLastReviewPromptKey);
    // Both values carry the same 2^62, so it cancels in the difference. The tolerance of 5e7 ticks
    // is 5 s, room for a slow machine between the two readings of the clock.
    const int64_t expected = std::stoll(StoredMomentSecondsAgo(0));
    EXPECT_NEAR(static_cast<double>(std::stoll(stored) - expected), 0.0, 5e7) << stored;
    // Shifting by 62 drops the ticks and leaves the kind: about 5.2e18 divided by 2^62 gives 1.
    EXPECT_EQ(std::stoll(stored) >> 62, 1) << "the UTC date kind";

    m_log.Clear();
    manager.ShowReviewPromptIfAllowed();
    EXPECT_TRUE(m_log.Contains(LogLevel::Info, "not allowed to show review prompt currently."));
    EXPECT_EQ(manager.savesOfSeenPrompt, 1);

    // The 180 s between prompts are the engine clock's: a headless run counts them in its own time.
    Wait(179);
    // 179 s is still below 180 and is refused; the next 1.5 s bring the age to 180.5 s, and the
    // prompt is allowed again.
    manager.ShowReviewPromptIfAllowed();
    EXPECT_EQ(manager.savesOfSeenPrompt, 1);
    Wait(1.5);
    manager.ShowReviewPromptIfAllowed();
    EXPECT_EQ(manager.savesOfSeenPrompt, 2);

    // A rating confirmed, then the game started again with the moment long past: still no prompt.
    PlayerPrefs::SetInt(UIReviewPrompt::m_playerPrefKeyReviewPrompt, 1);
    ScratchDir elsewhere{"holdrun-adtime-elsewhere"};
    // Moving the data folder away and back stands for the restart, which the rating flag set just
    // before has to survive.
    Application::SetPersistentDataPath(elsewhere.string());
    Application::SetPersistentDataPath(m_dir.string());
    // "0" counts as no earlier prompt, so the age cannot be what refuses it and only the rating is
    // left.
    PlayerPrefs::SetString(AdTimeManager::m_timeLastReviewPromptKey, "0");
    TestAdTimeManager& restarted = NewManager();
    restarted.levels = 20;
    // The same refusal was logged earlier in this test, so without clearing the log the check
    // below could pass on the old line.
    m_log.Clear();
    restarted.ShowReviewPromptIfAllowed();
    EXPECT_TRUE(m_log.Contains(LogLevel::Info, "not allowed to show review prompt currently."));
    EXPECT_EQ(restarted.savesOfSeenPrompt, 0);
}

TEST_F(AdTimeManagerTest, EveryShowMakesANewCopyOfThePrompt) {
    TestAdTimeManager& manager = NewManager();
    manager.levels = 2;
    // With a frequency of 0 the second call is allowed at once, with no frames run in between.
    manager.review_prompt_frequency = 0;
    manager.ShowReviewPromptIfAllowed();
    manager.ShowReviewPromptIfAllowed();
    int prompts = 0;
    for (const std::string& name : ChildNames()) {
        // Copies of the template share its name, so counting the name counts the prompts that are
        // open together.
        prompts += name == "ReviewPrompt" ? 1 : 0;
    }
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(manager.savesOfSeenPrompt, 2);
}

} // namespace
