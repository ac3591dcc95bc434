// Files the game writes: replacements through unique temporary files that never follow a link or
// trip over a leftover, appends only to regular files, and the names checked before a write.
#include "FileTraps.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;
using testing_support::Decoy;

namespace {

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Text(const fs::path& path) {
    std::string text;
    EXPECT_TRUE(FileSystem::ReadText(path.string(), text)) << path;
    return text;
}

class FileWriteTest : public ::testing::Test {
protected:
    testing_support::ScratchDir m_root{"holdrun-files"};
    fs::path m_data = m_root / "data";
    Decoy m_decoy{m_root / "system-file"};

    void SetUp() override { fs::create_directory(m_data); }
};

TEST_F(FileWriteTest, ReplacementNeverWritesThroughAPlantedLinkAndLeavesNoTemporary) {
    const fs::path target = m_data / "HoldRun.dat";
    // The fixed temporary name of old, and the target itself, as links to the decoy.
    m_decoy.PlantSymlink(m_data / ".HoldRun.dat.tmp");
    m_decoy.PlantSymlink(target);
    std::string error;
    ASSERT_TRUE(FileSystem::WriteAtomically(target.string(), std::string("first"), &error)) << error;
    ASSERT_TRUE(FileSystem::WriteAtomically(target.string(), std::string("second"), &error)) << error;

    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::is_symlink(target)); // the link itself was replaced
    EXPECT_EQ(Text(target), "second");
    EXPECT_EQ(Entries(m_data), (std::vector<std::string>{".HoldRun.dat.tmp", "HoldRun.dat"}));
}

TEST_F(FileWriteTest, LeftoversUnderTemporaryNamesNeverBlockAReplacement) {
    const fs::path target = m_data / "prefs.txt";
    fs::create_directory(m_data / ".prefs.txt.tmp");
    FileSystem::WriteAtomically((m_data / ".prefs.txt.AAAAAAAA.tmp").string(), std::string("crashed"));
    ASSERT_TRUE(FileSystem::WriteAtomically(target.string(), std::string("saved")));
    EXPECT_EQ(Text(target), "saved");
    EXPECT_EQ(Text(m_data / ".prefs.txt.AAAAAAAA.tmp"), "crashed");
    EXPECT_EQ(Entries(m_data).size(), 3u);
}

TEST_F(FileWriteTest, AFailedWriteKeepsTheOldFileAndRemovesItsTemporary) {
    const fs::path target = m_data / "HoldRun.dat";
    ASSERT_TRUE(FileSystem::WriteAtomically(target.string(), std::string("old")));
    const std::string big(4096, 'x');
    std::string error;
    bool written = true;
    {
        testing_support::FileSizeLimit diskFull(1000);
        written = FileSystem::WriteAtomically(target.string(), big, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(Text(target), "old");
    EXPECT_EQ(Entries(m_data), std::vector<std::string>{"HoldRun.dat"});

    // A folder that is missing, or a file where the folder should be.
    EXPECT_FALSE(FileSystem::WriteAtomically((m_root / "missing" / "f").string(), std::string("x"), &error));
    EXPECT_FALSE(FileSystem::WriteAtomically((target / "f").string(), std::string("x"), &error));
    EXPECT_EQ(Text(target), "old");
}

TEST_F(FileWriteTest, AppendsGoOnlyToRegularFilesOfOneName) {
    const fs::path log = m_data / "analytics_events.jsonl";
    std::string error;
    ASSERT_TRUE(FileSystem::AppendToRegularFile(log.string(), "a\n", &error)) << error;
    ASSERT_TRUE(FileSystem::AppendToRegularFile(log.string(), "b\n", &error)) << error;
    EXPECT_EQ(Text(log), "a\nb\n");

    struct Trap {
        const char* what;
        const char* name;
        const char* reason;
    };
    const Trap traps[] = {
        {"symbolic link", "link.jsonl", "symbolic link"},
        {"dangling symbolic link", "dangling.jsonl", "symbolic link"},
        {"hard link", "hard.jsonl", "other names"},
        {"pipe", "pipe.jsonl", ""},
        {"folder", "folder.jsonl", "cannot open"},
    };
    m_decoy.PlantSymlink(m_data / "link.jsonl");
    fs::create_symlink(m_root / "nothing-yet", m_data / "dangling.jsonl");
    fs::create_hard_link(m_decoy.path(), m_data / "hard.jsonl");
    ASSERT_EQ(::mkfifo((m_data / "pipe.jsonl").c_str(), 0644), 0);
    fs::create_directory(m_data / "folder.jsonl");
    for (const Trap& t : traps) {
        SCOPED_TRACE(t.what);
        error.clear();
        EXPECT_FALSE(FileSystem::AppendToRegularFile((m_data / t.name).string(), "line\n", &error));
        EXPECT_NE(error.find(t.reason), std::string::npos) << error;
    }
    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::exists(m_root / "nothing-yet"));
}

TEST_F(FileWriteTest, RenameReplacesALinkAtTheTargetNotItsTarget) {
    const fs::path bad = m_data / "HoldRun.dat.bad";
    m_decoy.PlantSymlink(bad);
    ASSERT_TRUE(FileSystem::WriteAtomically((m_data / "HoldRun.dat").string(), std::string("damaged")));
    ASSERT_TRUE(FileSystem::Rename((m_data / "HoldRun.dat").string(), bad.string()));
    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::is_symlink(bad));
    EXPECT_EQ(Text(bad), "damaged");
    std::string error;
    EXPECT_FALSE(FileSystem::Rename((m_data / "missing").string(), bad.string(), &error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos);
}

TEST(FileSystem, PlainFileNamesNameOneEntryOfAFolder) {
    for (const char* name : {"HoldRun.dat", "prefs.txt", ".hidden", "a b", "..x", "Level 1.json"}) {
        EXPECT_TRUE(FileSystem::IsPlainFileName(name)) << name;
    }
    const std::string nul("a\0b", 3);
    const std::string tooLong(256, 'n');
    for (const std::string& name :
         {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("/etc/passwd"),
          std::string("../HoldRun"), std::string("a\\b"), std::string("a\tb"), nul, tooLong}) {
        EXPECT_FALSE(FileSystem::IsPlainFileName(name)) << name;
    }
    EXPECT_TRUE(FileSystem::IsPlainFileName(std::string(255, 'n')));
}

TEST_F(FileWriteTest, PreferencesNeverWriteThroughPlantedLinks) {
    Application::SetPersistentDataPath(m_data.string());
    m_decoy.PlantSymlink(m_data / "prefs.txt");
    m_decoy.PlantSymlink(m_data / ".prefs.txt.tmp");
    PlayerPrefs::SetInt("review_prompt_done", 1);
    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::is_symlink(m_data / "prefs.txt"));
    // A restart reads the value back from the file that replaced the link.
    Application::SetPersistentDataPath((m_root / "elsewhere").string());
    EXPECT_FALSE(PlayerPrefs::HasKey("review_prompt_done"));
    Application::SetPersistentDataPath(m_data.string());
    EXPECT_EQ(PlayerPrefs::GetInt("review_prompt_done"), 1);
    Application::SetPersistentDataPath("");
}

} // namespace
