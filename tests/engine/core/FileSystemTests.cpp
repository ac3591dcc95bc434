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

// The names come back sorted because directory_iterator promises no order. Dot files are listed
// too, so comparing the whole list exposes a leftover temporary as well as a missing file.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A failed read is recorded as a non-fatal failure and gives an empty string, so the calling test
// carries on to its remaining checks.
std::string Text(const fs::path& path) {
    Result<std::string> text = FileSystem::ReadText(path.string());
    EXPECT_TRUE(text) << path << ": " << text.ErrorText();
    return text ? std::move(text).Value() : std::string();
}

// Each test gets its own root. m_data and m_decoy are built from m_root and must stay declared
// after it. The decoy sits beside m_data, not inside it, so it never appears in Entries(m_data).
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
    // The first round meets the planted link at the target, the second the regular file that the
    // first round left there.
    for (const char* text : {"first", "second"}) {
        const Status written = FileSystem::WriteAtomically(target.string(), std::string(text));
        ASSERT_TRUE(written) << written.ErrorText();
    }

    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::is_symlink(target)); // the link itself was replaced
    EXPECT_EQ(Text(target), "second");
    // The planted link at the old fixed name is still there, unused. A temporary left by either
    // write would be a third entry.
    EXPECT_EQ(Entries(m_data), (std::vector<std::string>{".HoldRun.dat.tmp", "HoldRun.dat"}));
}

TEST_F(FileWriteTest, LeftoversUnderTemporaryNamesNeverBlockAReplacement) {
    const fs::path target = m_data / "prefs.txt";
    // A folder under this name cannot be opened as a file for writing, so a writer that relied on
    // the fixed name would fail here.
    fs::create_directory(m_data / ".prefs.txt.tmp");
    // The leftover's content is compared below.
    static_cast<void>(
        FileSystem::WriteAtomically((m_data / ".prefs.txt.AAAAAAAA.tmp").string(), std::string("crashed")));
    ASSERT_TRUE(FileSystem::WriteAtomically(target.string(), std::string("saved")));
    EXPECT_EQ(Text(target), "saved");
    EXPECT_EQ(Text(m_data / ".prefs.txt.AAAAAAAA.tmp"), "crashed");
    // The three are the folder, the crashed leftover and prefs.txt; a further temporary would make
    // four.
    EXPECT_EQ(Entries(m_data).size(), 3u);
}

TEST_F(FileWriteTest, AFailedWriteKeepsTheOldFileAndRemovesItsTemporary) {
    const fs::path target = m_data / "HoldRun.dat";
    ASSERT_TRUE(FileSystem::WriteAtomically(target.string(), std::string("old")));
    const std::string big(4096, 'x');
    // Declared outside the block so that the result outlives the limit, which ends at the closing
    // brace. The 4096 characters are more than the limit of 1000, so the write fails part of the
    // way, not at opening.
    Status written;
    {
        testing_support::FileSizeLimit diskFull(1000);
        written = FileSystem::WriteAtomically(target.string(), big);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(written.ErrorText().find("cannot write"), std::string::npos) << written.ErrorText();
    EXPECT_EQ(Text(target), "old");
    // Only the old file is left, so the partly written temporary was removed on the failure path.
    EXPECT_EQ(Entries(m_data), std::vector<std::string>{"HoldRun.dat"});

    // A folder that is missing, or a file where the folder should be.
    EXPECT_FALSE(FileSystem::WriteAtomically((m_root / "missing" / "f").string(), std::string("x")));
    // The target is a regular file here, so no path below it can be opened.
    EXPECT_FALSE(FileSystem::WriteAtomically((target / "f").string(), std::string("x")));
    EXPECT_EQ(Text(target), "old");
}

TEST_F(FileWriteTest, AppendsGoOnlyToRegularFilesOfOneName) {
    const fs::path log = m_data / "analytics_events.jsonl";
    for (const char* line : {"a\n", "b\n"}) {
        const Status appended = FileSystem::AppendToRegularFile(log.string(), line);
        ASSERT_TRUE(appended) << appended.ErrorText();
    }
    EXPECT_EQ(Text(log), "a\nb\n");

    // The reason is a piece of text looked for in the error. An empty reason is found in every
    // string, so the pipe case only checks that the append fails.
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
    // Opening this link with permission to create would bring "nothing-yet" into being outside the
    // folder; the last check of the test looks for that.
    fs::create_symlink(m_root / "nothing-yet", m_data / "dangling.jsonl");
    // A hard link is a regular file and no symbolic link, so only its number of names gives it
    // away. Both paths lie under m_root because hard links cannot cross file systems.
    fs::create_hard_link(m_decoy.path(), m_data / "hard.jsonl");
    // Nothing reads from this pipe, so a plain blocking open for writing would wait forever. That
    // the append returns at all is part of what is tested.
    ASSERT_EQ(::mkfifo((m_data / "pipe.jsonl").c_str(), 0644), 0);
    fs::create_directory(m_data / "folder.jsonl");
    for (const Trap& t : traps) {
        SCOPED_TRACE(t.what);
        const Status appended = FileSystem::AppendToRegularFile((m_data / t.name).string(), "line\n");
        EXPECT_FALSE(appended);
        EXPECT_NE(appended.ErrorText().find(t.reason), std::string::npos) << appended.ErrorText();
    }
    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::exists(m_root / "nothing-yet"));
}

TEST_F(FileWriteTest, RenameReplacesALinkAtTheTargetNotItsTarget) {
    const fs::path bad = m_data / "HoldRun.dat.bad";
    m_decoy.PlantSymlink(bad);
    ASSERT_TRUE(FileSystem::WriteAtomically((m_data / "HoldRun.dat").string(), std::string("damaged")));
    // The name "bad" is a link to the decoy at this point. The rename has to replace that
    // directory entry; following it would overwrite the decoy.
    ASSERT_TRUE(FileSystem::Rename((m_data / "HoldRun.dat").string(), bad.string()));
    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::is_symlink(bad));
    EXPECT_EQ(Text(bad), "damaged");
    const Status renamed = FileSystem::Rename((m_data / "missing").string(), bad.string());
    EXPECT_FALSE(renamed);
    EXPECT_NE(renamed.ErrorText().find("cannot rename"), std::string::npos);
}

TEST_F(FileWriteTest, ReadsGiveTheWholeFileOrSayWhyNot) {
    // The length is passed because the constructor would otherwise stop at the NUL after "a". The
    // five bytes also include a newline and 0xff, which a reader that converts text would alter.
    const std::string bytes("a\0b\n\xff", 5);
    ASSERT_TRUE(FileSystem::WriteAtomically((m_data / "f").string(), bytes));
    const Result<std::vector<uint8_t>> read = FileSystem::ReadBytes((m_data / "f").string());
    ASSERT_TRUE(read) << read.ErrorText();
    EXPECT_EQ(read.Value(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(Text(m_data / "f"), bytes);

    const std::string missing = (m_data / "missing").string();
    const Result<std::string> text = FileSystem::ReadText(missing);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.ErrorText(), "cannot read " + missing + ": No such file or directory");
    const Result<std::vector<uint8_t>> none = FileSystem::ReadBytes(missing);
    ASSERT_FALSE(none);
    // Both readers must report the same failure in the same words.
    EXPECT_EQ(none.Errors(), text.Errors());
}

TEST(FileSystem, PlainFileNamesNameOneEntryOfAFolder) {
    // Leading dots and spaces are allowed: only the exact names "." and ".." are refused, so "..x"
    // passes.
    for (const char* name : {"HoldRun.dat", "prefs.txt", ".hidden", "a b", "..x", "Level 1.json"}) {
        EXPECT_TRUE(FileSystem::IsPlainFileName(name)) << name;
    }
    const std::string nul("a\0b", 3);
    // One character over the limit: 256 is refused here and 255 is accepted at the end of the
    // test.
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
    // No separate save call follows, so the checks below rely on SetInt having written the file
    // itself.
    PlayerPrefs::SetInt("review_prompt_done", 1);
    EXPECT_TRUE(m_decoy.Untouched());
    EXPECT_FALSE(fs::is_symlink(m_data / "prefs.txt"));
    // A restart reads the value back from the file that replaced the link.
    Application::SetPersistentDataPath((m_root / "elsewhere").string());
    // The key is absent under the other folder, which shows that the values in memory were
    // dropped. The 1 read after switching back must therefore come from the file.
    EXPECT_FALSE(PlayerPrefs::HasKey("review_prompt_done"));
    Application::SetPersistentDataPath(m_data.string());
    EXPECT_EQ(PlayerPrefs::GetInt("review_prompt_done"), 1);
    // The path is static state that outlasts the test; left alone, it would still name this test's
    // scratch folder.
    Application::SetPersistentDataPath("");
}

} // namespace
