// The local SDKs: initialisation completes on a later frame, every call lands as one JSON line, and
// a log planted as a link is refused with one warning, its target untouched.
#include "EngineFixture.h"
#include "FileTraps.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <variant>
#include <vector>

using namespace engine;
using testing_support::EngineFixture;

namespace {

// The SDK tests make calls on the analytics and social SDKs, then read their log files back and
// parse them line by line. The social SDK is added to the engine because its initialisation needs
// a frame to finish; the analytics SDK is used on its own and writes when its buffer is sent. Both
// find their files through the data folder, which the base fixture supplies and one test moves.
// Two further suites need no engine: one compares a built line with the JSON library's output, the
// other checks how a parameter list is cleared, copied and moved.
class SdkTest : public testing_support::DataFolderEngineFixture {
protected:
    static std::vector<nlohmann::ordered_json> Lines(const std::string& path) {
        // No file is no lines.
        const Result<std::string> text = FileSystem::ReadText(path);
        std::vector<nlohmann::ordered_json> lines;
        std::istringstream in(text ? text.Value() : std::string());
        for (std::string line; std::getline(in, line);) {
            // The ordered kind of JSON keeps keys as they stand in the file, so tests can check
            // their order. A broken line throws and fails the test.
            lines.push_back(nlohmann::ordered_json::parse(line));
        }
        return lines;
    }
};

TEST_F(SdkTest, SocialInitialisationCompletesOnALaterFrameAndEventsAreWrittenInOrder) {
    auto& social = Engine().AddSystem(std::make_unique<LocalSocialSdk>());
    bool completed = false;
    // The callback must not run inside Init; the flag is checked again after a frame.
    social.Init([&] { completed = true; });
    EXPECT_FALSE(social.IsInitialized());
    // Sent before initialisation has completed, yet it is written, after the "init" line.
    social.LogAppEvent("level_start", std::nullopt,
                       SdkParameters().Add("level_number", 1).Add("level_name", "Level_0"));
    Frames(1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(social.IsInitialized());
    social.ActivateApp();
    const auto lines = Lines(social.FilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "init");
    EXPECT_EQ(lines[1]["sdk"], "social");
    EXPECT_EQ(lines[1]["name"], "level_start");
    // Comparing the text also checks that keys keep the order they were added in; sorted,
    // level_name would come first.
    EXPECT_EQ(lines[1]["parameters"].dump(), R"({"level_number":1,"level_name":"Level_0"})");
    EXPECT_EQ(lines[2]["name"], "activate_app");
    EXPECT_TRUE(lines[1]["time"].is_string());
}

TEST_F(SdkTest, AnalyticsEventsWaitInTheBufferUntilSent) {
    LocalAnalyticsSdk analytics;
    analytics.ReportEvent("level_finish",
                          SdkParameters().Add("result", "win").Add("time", 12).Add("level_random", false));
    // Reporting alone does not even create the file; the event exists only in the buffer until it
    // is sent.
    EXPECT_FALSE(FileSystem::Exists(analytics.FilePath()));
    EXPECT_EQ(analytics.BufferedCount(), 1u);
    analytics.SendBuffer();
    const auto lines = Lines(analytics.FilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["parameters"].dump(), R"({"result":"win","time":12,"level_random":false})");
    EXPECT_EQ(analytics.BufferedCount(), 0u);
}

TEST_F(SdkTest, LogsPlantedAsLinksAreRefusedOnceAndTheirTargetsUntouched) {
    testing_support::ScratchDir outside{"holdrun-sdk-decoy"};
    const testing_support::Decoy decoy(outside / "system-file");
    // Both links are in place before either SDK exists and lead to the same target, so one check
    // covers writes by both.
    decoy.PlantSymlink(m_dir / "analytics_events.jsonl");
    decoy.PlantSymlink(m_dir / "social_events.jsonl");

    auto& social = Engine().AddSystem(std::make_unique<LocalSocialSdk>());
    social.Init([] {});
    social.ActivateApp();
    social.LogAppEvent("rate_us", 1.f, {});
    {
        // The block ends the SDK's life before the target is checked, so a write from its
        // destructor would be caught too.
        LocalAnalyticsSdk analytics;
        for (int i = 0; i < 3; ++i) {
            analytics.ReportEvent("level_start", SdkParameters().Add("level", i));
            analytics.SendBuffer();
        }
        // Events that could not be written are dropped, so the buffer does not grow while the log
        // is refused.
        EXPECT_EQ(analytics.BufferedCount(), 0u);
    }
    EXPECT_TRUE(decoy.Untouched());
    // Three sends, but one warning: the refusal is reported once and not on every try.
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "analytics_events.jsonl is a symbolic link"), 1);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "social_events.jsonl is a symbolic link"), 1);

    // Once the link is gone the log is written again, as a regular file of its own.
    std::filesystem::remove(m_dir / "social_events.jsonl");
    social.ActivateApp();
    // One line only: the three events refused earlier are not written afterwards.
    EXPECT_EQ(Lines(social.FilePath()).size(), 1u);
    EXPECT_TRUE(decoy.Untouched());
}

TEST_F(SdkTest, ALogNameThatIsNotAPlainFileNameIsNeverWritten) {
    testing_support::ScratchDir outside{"holdrun-sdk-outside"};
    // Goes up from the data folder and into a sibling folder. The name is refused as a whole,
    // which leaves the path empty.
    LocalAnalyticsSdk analytics("../" + outside.path().filename().string() + "/events.jsonl");
    EXPECT_EQ(analytics.FilePath(), "");
    analytics.ReportEvent("level_start", {});
    analytics.SendBuffer();
    analytics.ReportEvent("level_finish", {});
    analytics.SendBuffer();
    EXPECT_FALSE(std::filesystem::exists(outside / "events.jsonl"));
    // Two sends were tried, and they give a single warning between them.
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "not a plain file name"), 1);
}

// The line written straight into a buffer has the bytes the JSON library gives the same object:
// plain text copied, escapes, UTF-8 and numbers as the library writes them. Only the time differs.
TEST(SdkLogLineTest, TheLineHasTheJsonLibrarysBytes) {
    // A quarter is exact in binary and prints short; a third is not, and needs many digits. Both
    // variables outlive the cases, which keep pointers to them, and a null pointer means there is
    // no value to sum.
    const float quarter = 0.25f;
    const float third = 1.f / 3.f;
    struct Case {
        const char* label;
        std::string name;
        SdkParameters parameters;
        const float* valueToSum;
    };
    // The big number is 2^53 + 1, which a double cannot hold, so it comes out right only if
    // integers are written as integers. The escapes cover quotes, backslashes, control characters
    // and an empty key, next to UTF-8 that passes through.
    const std::vector<Case> cases = {
        {"no parameters", "init", {}, nullptr},
        {"every kind of value", "level_finish",
         SdkParameters()
             .Add("result", "win")
             .Add("time", -12)
             .Add("big", int64_t{9007199254740993})
             .Add("level_random", true)
             .Add("off", false)
             .AddText("level_name", "Level_A_Name_Longer_Than_Inline"),
         nullptr},
        {"escapes and UTF-8", "quote\"back\\slash",
         SdkParameters().Add("tab\tnew\nline", "bell\x07 del\x7f caf\xc3\xa9 \xe2\x82\xac").Add("", ""),
         nullptr},
        {"a value to sum", "rate_us", SdkParameters().Add("rate_result", 4), &quarter},
        {"a value to sum that is not short", "rate_us", {}, &third},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The function appends, so text already in the buffer must survive; it is checked and then
        // cut off.
        std::string line = "kept";
        AppendSdkLogLine(line, "social", c.name, c.parameters, c.valueToSum);
        ASSERT_EQ(line.rfind("kept", 0), 0u);
        line.erase(0, 4);
        nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(line);
        ASSERT_TRUE(parsed["time"].is_string());
        nlohmann::ordered_json expected;
        // The time cannot be known beforehand, so it is taken from the line itself and is the one
        // field not really compared.
        expected["time"] = parsed["time"];
        expected["sdk"] = "social";
        expected["name"] = c.name;
        if (c.valueToSum) {
            // The library widens the float to a double, so a third is expected as
            // 0.3333333432674408 and not in the float's shorter form.
            expected["valueToSum"] = *c.valueToSum;
        }
        // Starts as an empty object so that a list without parameters is written as {} and not as
        // null.
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& [key, value] : c.parameters.Entries()) {
            // The visit hands over the value in its own type, so true stays a boolean and -12 a
            // number.
            std::visit([&](const auto& v) { params[key] = v; }, value);
        }
        expected["parameters"] = std::move(params);
        EXPECT_EQ(line, expected.dump());
        // Only the lengths are compared, because the two lines are built at different moments and
        // their times may differ.
        EXPECT_EQ(SdkLogLine("social", c.name, c.parameters, c.valueToSum).size(), line.size());
    }
}

TEST(SdkParametersTest, ClearedParametersReuseTheirSlotsAndCopiesMatch) {
    SdkParameters p;
    // Adding a key again replaces its value in place: "a" ends as 3 and the list keeps two
    // entries. Whole numbers are stored as int64_t, whatever type was passed.
    p.Add("a", 1).Add("b", "two").Add("a", 3);
    ASSERT_EQ(p.Entries().size(), 2u);
    EXPECT_EQ(std::get<int64_t>(*p.Find("a")), 3);
    p.Clear();
    EXPECT_TRUE(p.Entries().empty());
    EXPECT_EQ(p.Find("b"), nullptr);
    // "b" held text before the clear and now holds a boolean, so an old value or type left in a
    // slot would show here.
    p.Add("b", true).AddText("c", "text");
    ASSERT_EQ(p.Entries().size(), 2u);
    EXPECT_EQ(p.Entries()[0].first, "b");
    EXPECT_TRUE(std::get<bool>(p.Entries()[0].second));
    SdkParameters copy;
    copy.Add("x", 1).Add("y", 2).Add("z", 3);
    copy = p; // over a longer list: only the copied entries remain
    EXPECT_EQ(copy, p);
    SdkParameters moved = std::move(copy);
    EXPECT_EQ(moved, p);
    EXPECT_TRUE(copy.Entries().empty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty
    // The emptied list stays usable and starts again from nothing.
    copy.Add("again", 1);
    EXPECT_EQ(copy.Entries().size(), 1u);
}

} // namespace

namespace {

TEST_F(SdkTest, ALogFollowsTheDataFolderWhenItMoves) {
    auto& social = Engine().AddSystem(std::make_unique<LocalSocialSdk>());
    // Copied before the folder changes, as FilePath gives a different answer afterwards.
    const std::string first = social.FilePath();
    social.ActivateApp();
    testing_support::ScratchDir moved{"holdrun-sdk-moved"};
    // The SDK is already running and has written once, so it must look up the folder again and not
    // hold on to its first path.
    Application::SetPersistentDataPath(moved.string());
    social.LogAppEvent("level_start", std::nullopt, SdkParameters().Add("level_number", 2));
    // The old log keeps its one line: it is neither moved nor added to.
    ASSERT_EQ(Lines(first).size(), 1u);
    EXPECT_EQ(Lines(first)[0]["name"], "activate_app");
    const auto lines = Lines(social.FilePath());
    ASSERT_EQ(lines.size(), 1u) << "the event goes to the new folder's log";
    EXPECT_EQ(lines[0]["name"], "level_start");
    EXPECT_NE(social.FilePath(), first);
}

} // namespace
