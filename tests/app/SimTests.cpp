// The headless game as a command: a run whose saves could not be written fails, with one line
// saying so; on a first start the bot answers the consent window as a player would; the coins a
// run earns are the content's rewards of the levels it won, and stay after a restart.
#include "ScratchDir.h"
#include "app/Sim.h"
#include "game/save/SaveDataFormat.h"
#include "helpers/SaveDataFunctions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

TEST(Sim, ARunThatCouldNotWriteItsSaveExitsWithAnError) {
    testing_support::ScratchDir scratch{"holdrun-sim"};
    // A file stands where the data folder should be: nothing can be saved in it.
    const std::string dataDir = (scratch / "data").string();
    std::ofstream(dataDir) << "not a folder";

    // The careful bot wins a level within three attempts, and a win saves.
    testing::internal::CaptureStderr();
    const int exitCode = app::SimCommand({"--levels", "3", "--bot", "careful", "--data-dir", dataDir});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(err.find("holdrun sim: the game could not write its save file in " + dataDir + "\n"),
              std::string::npos)
        << err;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The coins a win of level index earns, as its template in the content says.
long long LevelReward(int index) {
    const std::string level =
        ReadAll(std::string(HOLDRUN_CONTENT_DIR) + "/levels/Level_" + std::to_string(index) + ".prefab.json");
    std::smatch match;
    if (!std::regex_search(level, match, std::regex(R"("LevelReward", "m_coins": (\d+))"))) {
        ADD_FAILURE() << "level " << index << " has no reward";
        return 0;
    }
    return std::stoll(match[1]);
}

/// What a run printed: the coins of the levels it won (from its per-attempt lines), and how many
/// interstitials its summary counts.
struct RunResult {
    long long rewards = 0;
    int wins = 0;
    int interstitials = -1;
};

RunResult Play(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(app::SimCommand(args), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    RunResult result;
    const std::regex win(R"(level (\d+) win )");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), win); it != std::sregex_iterator(); ++it) {
        result.rewards += LevelReward(std::stoi((*it)[1]));
        ++result.wins;
    }
    std::smatch match;
    if (std::regex_search(out, match, std::regex(R"("interstitials":(\d+))"))) {
        result.interstitials = std::stoi(match[1]);
    }
    return result;
}

TEST(Sim, FourLevelsEarnTheirRewardsShowOneInterstitialAndTheCoinsStayAfterARestart) {
    testing_support::ScratchDir scratch{"holdrun-sim"};
    const std::string dataDir = (scratch / "data").string();
    const RunResult first = Play({"--levels", "4", "--bot", "careful", "--data-dir", dataDir});
    ASSERT_EQ(first.wins, 4) << "the careful bot wins the first four levels at once";
    EXPECT_EQ(ReadAll(dataDir + "/GameProgress.json"),
              "{\"version\":1,\"coins\":" + std::to_string(first.rewards) + "}\n");
    // Interstitials start once three levels are completed: the third win's Continue shows one (the
    // bot closes it), and the run ends with the fourth result, before its Continue.
    EXPECT_EQ(first.interstitials, 1);

    // A new run of the game goes on from the coins the last one saved.
    const RunResult second = Play({"--levels", "1", "--bot", "careful", "--data-dir", dataDir});
    EXPECT_EQ(ReadAll(dataDir + "/GameProgress.json"),
              "{\"version\":1,\"coins\":" + std::to_string(first.rewards + second.rewards) + "}\n");
}

} // namespace

namespace {

TEST(Sim, OnAFirstStartTheBotAcceptsTheConsentWindowBeforeItsFirstTouch) {
    testing_support::ScratchDir scratch{"holdrun-sim-consent"};
    const std::string dataDir = (scratch / "data").string();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "later start: the window closes itself");
        testing::internal::CaptureStdout();
        const int exitCode = app::SimCommand({"--levels", "1", "--bot", "careful", "--data-dir", dataDir});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(exitCode, 0);
        EXPECT_NE(out.find(run == 0 ? "level 0 win" : "level 1 win"), std::string::npos) << out;
        EXPECT_NE(out.find("\"wins\":1"), std::string::npos) << out;

        const auto graph = helpers::SaveDataFunctions::Load((scratch / "data" / "HoldRun.dat").string());
        ASSERT_TRUE(graph.has_value());
        const auto saved = game::SaveDataFormat::FromGraph(*graph);
        ASSERT_TRUE(saved.has_value());
        EXPECT_TRUE(saved->m_hasSeenPrivacyPolicy);
        EXPECT_TRUE(saved->m_hasConsentAnalytics) << "\"accept all\" was tapped";
        EXPECT_TRUE(saved->m_hasConsentAdvertising);
    }
}

} // namespace
