// Save-file helpers: paths in the persistent folder, saves that create the folder and replace the
// file whole, failed saves that keep the previous file and log nothing, loads that refuse anything
// but one stream (ignoring what follows it), and unreadable files kept aside.
#include "FileTraps.h"
#include "ScratchDir.h"

#include "helpers/SaveDataFunctions.h"
#include "helpers/serialization/NrbfWriter.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using helpers::NrbfGraph;
using helpers::NrbfMemberType;
using helpers::NrbfObject;
using helpers::NrbfPrimitiveType;
using helpers::SaveDataFunctions;

namespace {

NrbfGraph Record(int32_t value) {
    NrbfGraph g;
    g.objects.push_back(NrbfObject{"Game.Record", "Game", {}});
    g.objects[0].Add("value", NrbfMemberType::Primitive(NrbfPrimitiveType::Int32), value);
    return g;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    engine::Result<std::vector<uint8_t>> bytes = engine::FileSystem::ReadBytes(path.string());
    EXPECT_TRUE(bytes) << path;
    return bytes ? std::move(bytes).Value() : std::vector<uint8_t>{};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SaveDataFunctionsTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Application::SetPersistentDataPath(""); }

    engine::LogCapture m_log;
    testing_support::ScratchDir m_root{"holdrun-savefn"};
    std::string m_folder = (m_root / "data").string();
    std::string m_file = (fs::path(m_folder) / "Game.dat").string();
};

TEST_F(SaveDataFunctionsTest, PathsAreThePersistentFolderAndTheNamePlusDat) {
    engine::Application::SetPersistentDataPath(m_folder);
    std::string folder;
    std::string file;
    SaveDataFunctions::MakePaths("HoldRun", folder, file);
    EXPECT_EQ(folder, m_folder);
    EXPECT_EQ(file, m_folder + "/HoldRun.dat");
}

TEST_F(SaveDataFunctionsTest, SaveCreatesTheFolderAndLoadGivesTheGraphBack) {
    const std::string nested = (m_root / "a" / "b").string();
    const std::string file = nested + "/Game.dat";
    ASSERT_TRUE(SaveDataFunctions::Save(Record(17), nested, file));
    const std::optional<NrbfGraph> loaded = SaveDataFunctions::Load(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, Record(17));
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataFunctionsTest, SecondSaveReplacesTheFirstWhole) {
    ASSERT_TRUE(SaveDataFunctions::Save(Record(0x7FFFFFFF), m_folder, m_file));
    const uintmax_t first = fs::file_size(m_file);
    ASSERT_TRUE(SaveDataFunctions::Save(Record(1), m_folder, m_file));
    EXPECT_EQ(fs::file_size(m_file), first);
    std::vector<uint8_t> expected;
    ASSERT_TRUE(helpers::NrbfWriter::Write(Record(1), expected));
    EXPECT_EQ(FileBytes(m_file), expected);
    // Nothing but the save file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}

TEST_F(SaveDataFunctionsTest, FailedSavesReturnFalseKeepThePreviousFileAndLogNothing) {
    ASSERT_TRUE(SaveDataFunctions::Save(Record(5), m_folder, m_file));
    const std::vector<uint8_t> before = FileBytes(m_file);

    // Interrupted before the rename: the disk fills up while the new file is written.
    bool saved = true;
    {
        testing_support::FileSizeLimit diskFull(before.size() / 2);
        saved = SaveDataFunctions::Save(Record(6), m_folder, m_file);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(FileBytes(m_file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);

    // The folder cannot be created: a file stands where it should be.
    const fs::path blocked = m_root / "blocked";
    WriteFile(blocked, {1});
    EXPECT_FALSE(SaveDataFunctions::Save(Record(6), blocked.string(), (blocked / "Game.dat").string()));

    // A graph that cannot be written leaves the file alone.
    EXPECT_FALSE(SaveDataFunctions::Save(NrbfGraph{}, m_folder, m_file));
    EXPECT_EQ(FileBytes(m_file), before);
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataFunctionsTest, LoadReadsOneStreamAndIgnoresWhatFollowsItsEnd) {
    ASSERT_TRUE(SaveDataFunctions::Save(Record(3), m_folder, m_file));
    const std::vector<uint8_t> valid = FileBytes(m_file);
    EXPECT_TRUE(SaveDataFunctions::Load(m_file).has_value());

    EXPECT_FALSE(SaveDataFunctions::Load((m_root / "missing.dat").string()).has_value());
    EXPECT_FALSE(SaveDataFunctions::Load(m_folder).has_value()); // a folder

    // As the .NET reader does, bytes after the end record are not read.
    const fs::path other = m_root / "other.dat";
    std::vector<uint8_t> trailing = valid;
    trailing.insert(trailing.end(), {0, 11, 0xFF});
    WriteFile(other, trailing);
    const std::optional<NrbfGraph> withTrailer = SaveDataFunctions::Load(other.string());
    ASSERT_TRUE(withTrailer.has_value());
    EXPECT_EQ(*withTrailer, Record(3));

    WriteFile(other, {});
    EXPECT_FALSE(SaveDataFunctions::Load(other.string()).has_value());
    WriteFile(other, std::vector<uint8_t>(valid.begin(), valid.end() - 1)); // no end record
    EXPECT_FALSE(SaveDataFunctions::Load(other.string()).has_value());

    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataFunctionsTest, ALeftoverTemporaryNeverBlocksASave) {
    ASSERT_TRUE(SaveDataFunctions::Save(Record(5), m_folder, m_file));
    // The fixed temporary name of old taken by a folder, and a name of today's form by a link to a
    // file outside.
    const testing_support::Decoy decoy(m_root / "system-file");
    fs::create_directory(fs::path(m_folder) / ".Game.dat.tmp");
    decoy.PlantSymlink(fs::path(m_folder) / ".Game.dat.AAAAAAAA.tmp");
    EXPECT_TRUE(SaveDataFunctions::Save(Record(6), m_folder, m_file));
    EXPECT_EQ(SaveDataFunctions::Load(m_file), Record(6));
    EXPECT_TRUE(decoy.Untouched());
}

TEST_F(SaveDataFunctionsTest, AProductNameThatIsNotAPlainFileNameSavesNothing) {
    engine::Application::SetPersistentDataPath(m_folder);
    for (const char* name : {"../HoldRun", "a/b", "", "/etc/HoldRun"}) {
        SCOPED_TRACE(name);
        std::string folder;
        std::string file = "previous";
        SaveDataFunctions::MakePaths(name, folder, file);
        EXPECT_EQ(folder, m_folder);
        EXPECT_EQ(file, "");
        EXPECT_FALSE(SaveDataFunctions::Save(Record(1), folder, file));
        EXPECT_FALSE(SaveDataFunctions::Load(file).has_value());
    }
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error, "not a plain file name"), 4);
    EXPECT_FALSE(fs::exists(m_root / "HoldRun.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 0);
}

TEST_F(SaveDataFunctionsTest, KeepAsideMovesTheFileOverAnOlderOneAndNeverThroughALink) {
    const std::string bad = SaveDataFunctions::KeptAsidePath(m_file);
    EXPECT_EQ(bad, m_file + ".bad");
    EXPECT_FALSE(SaveDataFunctions::FileExists(m_file));
    EXPECT_TRUE(SaveDataFunctions::KeepAside(m_file)); // nothing to keep

    fs::create_directories(m_folder);
    WriteFile(bad, {1, 2, 3}); // kept from an earlier start
    WriteFile(m_file, {4, 5});
    EXPECT_TRUE(SaveDataFunctions::FileExists(m_file));
    ASSERT_TRUE(SaveDataFunctions::KeepAside(m_file));
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_EQ(FileBytes(bad), (std::vector<uint8_t>{4, 5})); // the newest is kept

    const testing_support::Decoy decoy(m_root / "system-file");
    fs::remove(bad);
    decoy.PlantSymlink(bad);
    WriteFile(m_file, {6});
    ASSERT_TRUE(SaveDataFunctions::KeepAside(m_file));
    EXPECT_TRUE(decoy.Untouched());
    EXPECT_EQ(FileBytes(bad), std::vector<uint8_t>{6});

    // A folder where the file should be is not a file to keep.
    fs::create_directory(m_file);
    EXPECT_FALSE(SaveDataFunctions::FileExists(m_file));
    EXPECT_TRUE(m_log.Entries().empty());
}

} // namespace
