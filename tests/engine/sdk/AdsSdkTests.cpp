// The local ads SDK: loads complete after a short real time; a shown ad is a full-screen canvas
// above everything that blocks the pointer beneath it and counts down on real time; an interstitial
// can be closed once its countdown has ended; a rewarded ad grants its reward only when watched to
// its end; without the advertising consent nothing is shown. Every event lands as a JSON line.
#include "../ui/UITestSupport.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/sdk/AdsSdk.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

/// What the SDK's notifications said, in order.
struct AdEventLog {
    // Subscribes to all five notifications. The SDK is kept by reference for the destructor, so it
    // must outlive this log.
    explicit AdEventLog(IAdsSdk& sdk) : m_sdk(sdk) {
        sdk.OnAdLoaded.Subscribe(this, &AdEventLog::Loaded);
        sdk.OnAdShown.Subscribe(this, &AdEventLog::Shown);
        sdk.OnAdClosed.Subscribe(this, &AdEventLog::Closed);
        sdk.OnAdFailedToShow.Subscribe(this, &AdEventLog::Failed);
        sdk.OnRewardGranted.Subscribe(this, &AdEventLog::Rewarded);
    }
    // The subscriptions hold this object's address, so each one is taken back before the object
    // goes.
    ~AdEventLog() {
        m_sdk.OnAdLoaded.Unsubscribe(this, &AdEventLog::Loaded);
        m_sdk.OnAdShown.Unsubscribe(this, &AdEventLog::Shown);
        m_sdk.OnAdClosed.Unsubscribe(this, &AdEventLog::Closed);
        m_sdk.OnAdFailedToShow.Unsubscribe(this, &AdEventLog::Failed);
        m_sdk.OnRewardGranted.Unsubscribe(this, &AdEventLog::Rewarded);
    }
    // Entries are flat strings, such as "loaded rewarded" or "shown rewarded win", so a test
    // compares a whole sequence in one step.
    void Loaded(AdFormat f) { entries.push_back(std::string("loaded ") + AdFormatName(f)); }
    void Shown(AdFormat f, const std::string& p) {
        entries.push_back(std::string("shown ") + AdFormatName(f) + " " + p);
    }
    void Closed(AdFormat f, const std::string& p) {
        entries.push_back(std::string("closed ") + AdFormatName(f) + " " + p);
    }
    // The reason follows the placement after a colon, as in "failed interstitial level_complete:
    // no ad loaded".
    void Failed(AdFormat f, const std::string& p, const std::string& reason) {
        entries.push_back(std::string("failed ") + AdFormatName(f) + " " + p + ": " + reason);
    }
    void Rewarded(const std::string& p) { entries.push_back("reward " + p); }

    IAdsSdk& m_sdk;
    std::vector<std::string> entries;
};

class LocalAdsSdkTest : public testing_support::UIFixture {
protected:
    // The data folder is set before the SDK is made, so its event file lands in the scratch
    // folder. The engine takes ownership of the SDK and m_ads only points to it; the log comes
    // last because it subscribes to it.
    void SetUp() override {
        UIFixture::SetUp();
        Application::SetPersistentDataPath(m_dir.string());
        m_ads = &Engine().AddSystem(std::make_unique<LocalAdsSdk>());
        IAdsSdk::Install(m_ads);
        m_events = std::make_unique<AdEventLog>(*m_ads);
    }
    // The event log goes first, since its destructor still reaches into the SDK that the engine
    // owns. The time scale is put back because a test stops it, and the data folder is cleared
    // last.
    void TearDown() override {
        m_events.reset();
        Time::SetTimeScale(1.f);
        UIFixture::TearDown();
        Application::SetPersistentDataPath("");
    }
    /// A loaded ad of the format, with the player's consent given.
    void LoadWithConsent(AdFormat format) {
        m_ads->SetHasUserConsent(true);
        m_ads->Load(format);
        // A single frame as long as the whole load is enough to finish it.
        Frames(1, LocalAdsSdk::kLoadSeconds);
        ASSERT_TRUE(m_ads->IsReady(format));
        // Drops the "loaded" entry, so a test sees only what follows from showing the ad.
        m_events->entries.clear();
    }
    /// Taps the ad's close button where it is on the screen, as a finger does.
    void TapClose() {
        Vector2 close;
        // The position is given only while the ad can be closed, so this also checks that the
        // button is there before the click.
        ASSERT_TRUE(m_ads->TryGetCloseButtonPosition(close));
        Click(close);
    }
    /// The "name" of every line of the SDK's file, in order.
    std::vector<std::string> FileEvents() const {
        const Result<std::string> text = FileSystem::ReadText(m_ads->FilePath());
        std::vector<std::string> names;
        // A file that cannot be read counts as empty and gives no names. A line that is not JSON
        // makes the parser throw, which fails the test.
        std::istringstream in(text ? text.Value() : std::string());
        for (std::string line; std::getline(in, line);) {
            const auto json = nlohmann::ordered_json::parse(line);
            EXPECT_EQ(json["sdk"], "ads");
            names.push_back(json["name"].get<std::string>());
        }
        return names;
    }
    // Gives the text of the first object named "Label" under the ad's screen, or an empty string
    // when no ad is up.
    std::string CloseLabel() const {
        std::vector<Text*> texts;
        if (GameObject* screen = m_ads->Screen()) {
            screen->GetComponentsInChildren(texts, true);
        }
        for (Text* text : texts) {
            if (text->GetGameObject().Name() == "Label") {
                return text->GetText();
            }
        }
        return {};
    }

    // The test framework makes a new fixture for each test, so each one starts with its own
    // folder.
    testing_support::ScratchDir m_dir{"holdrun-ads"};
    LocalAdsSdk* m_ads = nullptr;
    std::unique_ptr<AdEventLog> m_events;
};

TEST_F(LocalAdsSdkTest, AnInterstitialLoadsInRealTimeAndClosesOnlyOnceItsCountdownHasEnded) {
    m_ads->SetHasUserConsent(true);
    m_ads->Load(AdFormat::Interstitial);
    // The two frames come to 0.8 and then 1.1 of the load time, so the ad is checked on both sides
    // of the moment it becomes ready.
    Frames(1, LocalAdsSdk::kLoadSeconds * 0.8);
    EXPECT_FALSE(m_ads->IsReady(AdFormat::Interstitial));
    Frames(1, LocalAdsSdk::kLoadSeconds * 0.3);
    EXPECT_TRUE(m_ads->IsReady(AdFormat::Interstitial));

    // The game's time stands still under the ad; the ad's own countdown does not.
    Time::SetTimeScale(0.f);
    ASSERT_TRUE(m_ads->Show(AdFormat::Interstitial, "level_complete"));
    EXPECT_TRUE(m_ads->IsShowing());
    EXPECT_FALSE(m_ads->IsReady(AdFormat::Interstitial)) << "a shown ad is used up";
    ASSERT_NE(m_ads->Screen(), nullptr);
    const Canvas* canvas = m_ads->Screen()->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    // A higher sorting order than the fixture's own canvas puts the ad on top of it.
    EXPECT_GT(canvas->m_sortingOrder, m_canvas->m_sortingOrder);
    Vector2 close;
    // Sixty frames stop 0.2 seconds before the countdown ends. The twenty frames of 0.02 further
    // down add 0.4 seconds and so pass the end by 0.2.
    Frames(60, (LocalAdsSdk::kInterstitialSeconds - 0.2) / 60.0);
    EXPECT_FALSE(m_ads->TryGetCloseButtonPosition(close)) << "no close button during the countdown";
    // Pressing close through the SDK directly must be refused as well, not only the button be
    // hidden.
    m_ads->PressClose();
    EXPECT_TRUE(m_ads->IsShowing());
    Frames(20, 0.02);
    TapClose();
    EXPECT_FALSE(m_ads->IsShowing());
    // The ad stops showing at once, but its objects are gone only after the next frame.
    Frames(1);
    EXPECT_EQ(m_ads->Screen(), nullptr);
    // The log was not cleared in this test, so the load is in it too. The file also records the
    // consent and the request to load, which raise no notification.
    EXPECT_EQ(m_events->entries,
              (std::vector<std::string>{"loaded interstitial", "shown interstitial level_complete",
                                        "closed interstitial level_complete"}));
    EXPECT_EQ(FileEvents(), (std::vector<std::string>{"consent", "load", "loaded", "shown", "closed"}));
}

TEST_F(LocalAdsSdkTest, ARewardedAdGrantsItsRewardOnlyWhenWatchedToItsEnd) {
    struct Case {
        const char* name;
        double watchSeconds;
        std::vector<std::string> events;
        std::vector<std::string> fileEvents;
    };
    // The first case is an early close only while kRewardedSeconds is above its one second. The
    // second goes 0.1 seconds past the end, so rounding in the ten frame steps cannot leave it
    // short.
    const std::vector<Case> cases = {
        {"closed early", 1.0, {"shown rewarded win", "closed rewarded win"}, {"shown", "closed"}},
        {"watched to the end",
         LocalAdsSdk::kRewardedSeconds + 0.1,
         {"shown rewarded win", "reward win", "closed rewarded win"},
         {"shown", "reward_granted", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Showing uses up an ad, so each case loads its own.
        LoadWithConsent(AdFormat::Rewarded);
        // Counted after loading, so the consent and load lines, and those of earlier cases, are
        // left out of the comparison below.
        const size_t linesBefore = FileEvents().size();
        ASSERT_TRUE(m_ads->Show(AdFormat::Rewarded, "win"));
        // A rewarded ad can be closed from the start, unlike an interstitial; its label warns that
        // this gives up the reward.
        EXPECT_EQ(CloseLabel(), "Close: no reward");
        Frames(10, c.watchSeconds / 10);
        const bool watched = c.watchSeconds > LocalAdsSdk::kRewardedSeconds;
        EXPECT_EQ(CloseLabel(), watched ? "Close" : "Close: no reward");
        TapClose();
        Frames(1);
        EXPECT_EQ(m_events->entries, c.events);
        // The reward line comes before the close line: it is granted when the countdown ends, not
        // when the player closes the ad.
        const std::vector<std::string> lines = FileEvents();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + std::ptrdiff_t(linesBefore), lines.end()),
                  c.fileEvents);
    }
}

TEST_F(LocalAdsSdkTest, AnAdThatCannotBeShownFailsWithItsReasonAndDrawsNothing) {
    struct Case {
        const char* name;
        bool consent;
        bool loaded;
        bool anotherShowing;
        const char* reason;
    };
    const Case cases[] = {
        // In this order: an interstitial loaded for one case stays loaded for the next.
        {"not loaded", true, false, false, "no ad loaded"},
        {"no consent", false, true, false, "no advertising consent"},
        {"another on screen", true, true, true, "another ad is on screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Consent is given while the ads are loaded and set to the case's value only afterwards,
        // so the second case has a loaded ad whose consent was withdrawn.
        m_ads->SetHasUserConsent(true);
        if (c.anotherShowing) {
            LoadWithConsent(AdFormat::Rewarded);
            // This ad takes up the screen, so the interstitial asked for below finds it occupied.
            ASSERT_TRUE(m_ads->Show(AdFormat::Rewarded, "first"));
        }
        if (c.loaded) {
            m_ads->Load(AdFormat::Interstitial);
            Frames(1, LocalAdsSdk::kLoadSeconds);
        }
        m_ads->SetHasUserConsent(c.consent);
        // Null in the first two cases and the rewarded ad's screen in the third. Comparing with it
        // afterwards covers both: nothing appears, and the ad already there is not replaced.
        GameObject* screenBefore = m_ads->Screen();
        m_events->entries.clear();
        m_log.Clear();

        EXPECT_FALSE(m_ads->Show(AdFormat::Interstitial, "level_complete"));
        EXPECT_EQ(m_events->entries,
                  std::vector<std::string>{std::string("failed interstitial level_complete: ") + c.reason});
        EXPECT_TRUE(m_log.Contains(LogLevel::Warning, c.reason));
        EXPECT_EQ(FileEvents().back(), "failed_to_show");
        EXPECT_EQ(m_ads->Screen(), screenBefore) << "nothing new is drawn";
        // An ad can be ready without consent: in the second case IsReady stays true although the
        // show was refused.
        EXPECT_EQ(m_ads->IsReady(AdFormat::Interstitial), c.loaded) << "a refused show keeps its ad";
        // Lets the rewarded ad run out and closes it, then gives its objects a frame to go.
        if (c.anotherShowing) {
            Frames(1, LocalAdsSdk::kRewardedSeconds);
            TapClose();
            Frames(1);
        }
        ASSERT_FALSE(m_ads->IsShowing());
    }
}

TEST_F(LocalAdsSdkTest, TheAdCatchesThePointerSoNothingBeneathItReacts) {
    int clicks = 0;
    // A large button, placed so that the ad's close button falls inside it; each click it receives
    // raises the count.
    Button* beneath = MakeButton("Beneath", nullptr, {0.f, -400.f}, {1080.f, 600.f}, &clicks);
    LoadWithConsent(AdFormat::Rewarded);
    ASSERT_TRUE(m_ads->Show(AdFormat::Rewarded, "win"));
    Vector2 close;
    ASSERT_TRUE(m_ads->TryGetCloseButtonPosition(close));
    // Without this overlap the click would miss the button in any case, and the test would prove
    // nothing.
    ASSERT_TRUE(beneath->GetComponent<RectTransform>()->ScreenRect().Contains(close))
        << "the button beneath lies under the ad's close button";
    Click(close);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(m_ads->IsShowing());
    // The ad's objects still exist until this frame has passed; the next click goes to the same
    // spot and must now reach the button.
    Frames(1);
    Click(close);
    EXPECT_EQ(clicks, 1) << "once the ad is gone the button answers again";
}

TEST_F(LocalAdsSdkTest, AnAdWhoseObjectsWereRemovedReportsItsClose) {
    LoadWithConsent(AdFormat::Interstitial);
    ASSERT_TRUE(m_ads->Show(AdFormat::Interstitial, "level_complete"));
    // The ad is removed from outside while its countdown runs, with no press of the close button.
    // The SDK has to notice this during the two frames and send the close notification itself, so
    // a game waiting for it can go on.
    Destroy(m_ads->Screen());
    Frames(2);
    EXPECT_FALSE(m_ads->IsShowing());
    EXPECT_EQ(m_events->entries, (std::vector<std::string>{"shown interstitial level_complete",
                                                           "closed interstitial level_complete"}));
}

} // namespace
