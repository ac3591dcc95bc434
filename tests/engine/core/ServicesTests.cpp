// Shared services: random numbers, multicast callbacks, preferences, atomic files, addresses.
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/Callback.h"
#include "engine/core/FileSystem.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using testing_support::EngineFixture;

namespace {

// Checks shared engine services through their public calls, against exact or bounded results. The
// preference and atomic-file tests share a fixture that supplies a data folder, while the others
// keep their state local or reseed the generator. A preference reload is provoked by pointing the
// persistent data path elsewhere and back, so that detour must come before a read can show that a
// value reached the file.
TEST(RandomTest, RangesKeepTheirBoundsAndSeedsRepeat) {
    Random::InitState(42);
    float lo = 1.f, hi = 0.f;
    int intHits[3] = {0, 0, 0};
    for (int i = 0; i < 20000; ++i) {
        const float f = Random::Range(0.f, 1.f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        const int n = Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3); // the upper bound is excluded
        ++intHits[n];
    }
    EXPECT_GE(lo, 0.f);
    EXPECT_LE(hi, 1.f);
    // 20000 draws over three values average about 6667 each, so 6000 leaves room for chance while
    // showing that 2, the highest value allowed, does come up.
    EXPECT_GT(intHits[2], 6000);
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(7);
    const float first = Random::Value();
    Random::InitState(7);
    EXPECT_EQ(Random::Value(), first);
}

struct Subscriber {
    std::vector<std::string>* log;
    std::string name;
    Callback<int>* callback = nullptr;
    // When set, the next OnRaise unsubscribes this one and then clears the field, so the removal
    // happens once, in the middle of an Invoke.
    Subscriber* toRemove = nullptr;
    void OnRaise(int v) {
        log->push_back(name + std::to_string(v));
        if (toRemove) {
            callback->Unsubscribe(toRemove, &Subscriber::OnRaise);
            toRemove = nullptr;
        }
    }
};

// Invoke(1) logs a1, and a then removes c, yet c1 still follows b1. Invoke(2) logs just a2 and b2,
// and removing b leaves a as the one subscriber counted.
TEST(CallbackTest, RaiseCallsThoseSubscribedAtItsStartInOrder) {
    std::vector<std::string> log;
    Callback<int> cb;
    Subscriber a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    cb.Subscribe(&a, &Subscriber::OnRaise);
    cb.Subscribe(&b, &Subscriber::OnRaise);
    cb.Subscribe(&c, &Subscriber::OnRaise);
    a.callback = &cb;
    a.toRemove = &c; // removed during the raise: still called this time
    cb.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1"}));
    log.clear();
    cb.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2"}));
    cb.Unsubscribe(&b, &Subscriber::OnRaise);
    cb.Unsubscribe(&b, &Subscriber::OnRaise); // not there: ignored
    EXPECT_EQ(cb.Count(), 1u);
}

using PrefsTest = testing_support::DataFolderEngineFixture;

TEST_F(PrefsTest, ValuesSurviveAReloadAndDamagedLinesLoseOnlyThemselves) {
    PlayerPrefs::SetInt("review_prompt_done", 1);
    PlayerPrefs::SetString("time_last_review_prompt", "2026-12-22 10:00:00\twith tab");
    // An empty string is still a stored value, so after the reload HasKey must tell it from a key
    // never set.
    PlayerPrefs::SetString("empty", "");
    // Another process (a restart) reads the file afresh.
    Application::SetPersistentDataPath((m_dir / "elsewhere").string());
    EXPECT_FALSE(PlayerPrefs::HasKey("review_prompt_done"));
    Application::SetPersistentDataPath(m_dir.string());
    EXPECT_EQ(PlayerPrefs::GetInt("review_prompt_done"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("time_last_review_prompt"), "2026-12-22 10:00:00\twith tab");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 5), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("time_last_review_prompt", 3), 3); // a string is not an int

    // Appending keeps the good lines above, and the temporary stream closes at the end of the
    // statement, so the text is in the file before the reload below.
    std::ofstream(PlayerPrefs::FilePath(), std::ios::app)
        << "garbage line\ni broken notanumber\ns bad\\q x\n";
    Application::SetPersistentDataPath((m_dir / "elsewhere").string());
    Application::SetPersistentDataPath(m_dir.string());
    EXPECT_EQ(PlayerPrefs::GetInt("review_prompt_done"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("broken"));
}

TEST_F(PrefsTest, AtomicWriteReplacesWholeFilesAndLeavesNoTemporary) {
    const std::string path = (m_dir / "file.dat").string();
    ASSERT_TRUE(FileSystem::WriteAtomically(path, std::string("first version")));
    ASSERT_TRUE(FileSystem::WriteAtomically(path, std::string("second")));
    const Result<std::string> text = FileSystem::ReadText(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(text.Value(), "second");
    // A single entry means just file.dat remains; a temporary left by either write would raise the
    // count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    // Missing parent folders are not created here: the write fails and its Status carries the
    // reason.
    const Status written =
        FileSystem::WriteAtomically((m_dir / "no/such/folder/x").string(), std::string("x"));
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.ErrorText().empty());
}

// The expected name is what follows the last slash, cut at its first dot:
// levels/deep/Level1.prefab.json gives Level1.prefab.json and then Level1. A trailing slash leaves
// an empty name.
TEST(FileSystemTest, BareNameDropsFoldersAndEveryExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {{"scenes/Game.scene.json", "Game"},
                          {"levels/deep/Level1.prefab.json", "Level1"},
                          {"Tuning.asset.json", "Tuning"},
                          {"sounds/jump", "jump"},
                          {"folder/", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystem::BareName(c.path), c.name) << c.path;
    }
}

// The scheme decides, whatever its letter case, but an accepted scheme is not enough: a line break
// refuses the address even after https.
TEST(ApplicationTest, OnlyWebMailAndStoreAddressesOpen) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {{"https://example.com/privacy", true},
                          {"http://example.com", true},
                          {"mailto:support@example.com", true},
                          {"market://details?id=x", true},
                          {"itms-apps://itunes.apple.com/app/id1", true},
                          {"HTTPS://EXAMPLE.COM", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"https://x.com/\nrm -rf", false},
                          {"no-scheme", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Application::IsOpenableURL(c.url), c.openable) << c.url;
    }
}

} // namespace
