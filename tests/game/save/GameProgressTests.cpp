// The game's progress record: coins that survive a restart, every damaged or foreign file read as
// no coins and kept aside before a save replaces it, a save that cannot be written leaving the old
// file, and the arithmetic of adding and spending.
#include "ScratchDir.h"
#include "game/save/GameProgress.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::GameProgressManager;

// Each test works on a real file in a scratch folder, which SetUp installs as the application's
// data path before a manager is built. Loaded() stands for a start of the game: it makes a new
// manager and reads the file, so comparing the manager in hand with a second Loaded() shows
// whether a change reached the file. FileText and WriteFile go round the manager, to look at the
// raw bytes or to plant a file for the next Loaded().
class GameProgressTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Application::SetPersistentDataPath(m_dir.string()); }
    // The path is static state that outlives the fixture, so it is reset before m_dir is
    // destroyed.
    void TearDown() override { engine::Application::SetPersistentDataPath(""); }

    GameProgressManager Loaded() {
        GameProgressManager progress;
        progress.Create();
        progress.Load();
        return progress;
    }
    // Binary mode keeps the bytes as stored. A missing file gives an empty string, not a failure.
    std::string FileText(const std::string& name = "GameProgress.json") {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is flushed before
        // the next Loaded() reads it.
        std::ofstream(m_dir / "GameProgress.json", std::ios::binary) << text;
    }

    testing_support::ScratchDir m_dir{"holdrun-progress"};
    engine::LogCapture m_log;
};

TEST_F(GameProgressTest, CoinsAddedAreInTheFileAndComeBackAfterARestart) {
    GameProgressManager progress = Loaded();
    EXPECT_EQ(progress.Coins(), 0) << "a first start has no coins";
    EXPECT_EQ(progress.FilePath(), (m_dir / "GameProgress.json").string());
    progress.AddCoins(25);
    progress.AddCoins(40);
    EXPECT_FALSE(progress.LastSaveFailed());
    // Nothing here asks for a save: AddCoins writes the file itself, and 25 + 40 leaves 65.
    EXPECT_EQ(FileText(), "{\"version\":1,\"coins\":65}\n");

    EXPECT_EQ(Loaded().Coins(), 65);
    EXPECT_FALSE(m_log.Contains(engine::LogLevel::Warning, ""));
}

TEST_F(GameProgressTest, AddingAndSpendingNotifyTheNewAmountAndTheChange) {
    // Static, so the lambda reaches it without a capture; a lambda with captures would not convert
    // to a function pointer. Cleared because it survives a repeated run.
    static std::vector<std::pair<int64_t, int64_t>> s_changes;
    s_changes.clear();
    auto record = [](int64_t amount, int64_t change) {
        s_changes.emplace_back(amount, change);
    };
    // The event belongs to the class, not to one manager, so the handler has to be removed again
    // before the test ends. The unary plus turns the lambda into the same function pointer for
    // both calls.
    GameProgressManager::OnCoinsChanged.Subscribe(+record);
    GameProgressManager progress = Loaded();

    progress.AddCoins(30);
    progress.AddCoins(0);  // nothing
    progress.AddCoins(-5); // nothing: adding is never a way to spend
    EXPECT_FALSE(progress.SpendCoins(31)) << "not enough";
    EXPECT_FALSE(progress.SpendCoins(0));
    EXPECT_TRUE(progress.SpendCoins(12));
    GameProgressManager::OnCoinsChanged.Unsubscribe(+record);

    EXPECT_EQ(progress.Coins(), 18);
    // Six calls, two entries: 0 + 30 = 30, then 30 - 12 = 18. The four calls that change nothing
    // notify nobody.
    EXPECT_EQ(s_changes, (std::vector<std::pair<int64_t, int64_t>>{{30, 30}, {18, -12}}));
    EXPECT_EQ(Loaded().Coins(), 18) << "spending is saved too";
}

TEST_F(GameProgressTest, CoinsStopAtTheLargestAmountInsteadOfWrapping) {
    const int64_t max = std::numeric_limits<int64_t>::max();
    WriteFile("{\"version\":1,\"coins\":" + std::to_string(max - 10) + "}");
    GameProgressManager progress = Loaded();
    ASSERT_EQ(progress.Coins(), max - 10);
    // Only 10 more coins fit, so a plain sum would overflow int64_t.
    progress.AddCoins(max);
    EXPECT_EQ(progress.Coins(), max);
    EXPECT_EQ(Loaded().Coins(), max) << "the largest amount reads back";
}

TEST_F(GameProgressTest, AFileThatDoesNotReadCountsAsNoCoinsAndIsKeptAsideBeforeTheNextSave) {
    const std::string deep(100000, '[');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "coins: 12"},
        {"cut short", "{\"version\":1,\"coins\":1"},
        {"an array", "[1, 12]"},
        {"no version", "{\"coins\":12}"},
        {"a newer version", "{\"version\":2,\"coins\":12}"},
        {"no coins", "{\"version\":1}"},
        {"negative coins", "{\"version\":1,\"coins\":-3}"},
        {"fractional coins", "{\"version\":1,\"coins\":1.5}"},
        {"coins as text", "{\"version\":1,\"coins\":\"12\"}"},
        {"coins beyond 2^63 - 1", "{\"version\":1,\"coins\":9223372036854775808}"},
        {"coins beyond any integer", "{\"version\":1,\"coins\":1e300}"},
        {"nested a hundred thousand deep", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy left by the previous case must not be able to satisfy the check on the kept file.
        std::filesystem::remove(m_dir / "GameProgress.json.bad");
        WriteFile(c.text);
        // A capture for this case alone, so a warning from an earlier case does not count.
        engine::LogCapture log;
        GameProgressManager progress = Loaded();
        EXPECT_EQ(progress.Coins(), 0);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "could not be read"));
        EXPECT_EQ(FileText(), c.text) << "loading alone changes nothing";

        progress.AddCoins(7);
        EXPECT_EQ(FileText("GameProgress.json.bad"), c.text) << "the old file is kept, byte for byte";
        EXPECT_EQ(Loaded().Coins(), 7);
    }
}

TEST_F(GameProgressTest, ASaveThatCannotBeWrittenLeavesTheOldFileAndSaysSo) {
    WriteFile("{\"version\":1,\"coins\":5}");
    GameProgressManager progress = Loaded();
    // A folder where the file should be: nothing can be renamed over it.
    std::filesystem::remove(m_dir / "GameProgress.json");
    // Done after Loaded(), so the manager already holds 5 coins and only the save meets the
    // folder: 5 + 3 = 8 in memory.
    std::filesystem::create_directory(m_dir / "GameProgress.json");
    progress.AddCoins(3);
    EXPECT_TRUE(progress.LastSaveFailed());
    EXPECT_EQ(progress.Coins(), 8) << "the game goes on with the coins in memory";
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "GameProgress.json"));
}

} // namespace
