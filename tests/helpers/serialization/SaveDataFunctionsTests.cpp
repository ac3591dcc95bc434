// Save-file helpers: paths in the persistent folder, saves that create the folder and replace the
// file whole, failed saves that keep the previous file and log nothing, and loads that refuse
// anything but exactly one stream.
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
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(engine::FileSystem::ReadBytes(path.string(), bytes)) << path;
    return bytes;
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

    // Interrupted before the rename: the temporary file cannot be created.
    const fs::path temp = fs::path(m_folder) / ".Game.dat.tmp";
    fs::create_directory(temp);
    EXPECT_FALSE(SaveDataFunctions::Save(Record(6), m_folder, m_file));
    EXPECT_EQ(FileBytes(m_file), before);
    fs::remove(temp);

    // The folder cannot be created: a file stands where it should be.
    const fs::path blocked = m_root / "blocked";
    WriteFile(blocked, {1});
    EXPECT_FALSE(SaveDataFunctions::Save(Record(6), blocked.string(), (blocked / "Game.dat").string()));

    // A graph that cannot be written leaves the file alone.
    EXPECT_FALSE(SaveDataFunctions::Save(NrbfGraph{}, m_folder, m_file));
    EXPECT_EQ(FileBytes(m_file), before);
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataFunctionsTest, LoadRefusesAnythingButExactlyOneStream) {
    ASSERT_TRUE(SaveDataFunctions::Save(Record(3), m_folder, m_file));
    const std::vector<uint8_t> valid = FileBytes(m_file);
    EXPECT_TRUE(SaveDataFunctions::Load(m_file).has_value());

    EXPECT_FALSE(SaveDataFunctions::Load((m_root / "missing.dat").string()).has_value());
    EXPECT_FALSE(SaveDataFunctions::Load(m_folder).has_value()); // a folder

    const fs::path other = m_root / "other.dat";
    std::vector<uint8_t> trailing = valid;
    trailing.push_back(0);
    WriteFile(other, trailing);
    EXPECT_FALSE(SaveDataFunctions::Load(other.string()).has_value());

    WriteFile(other, {});
    EXPECT_FALSE(SaveDataFunctions::Load(other.string()).has_value());

    EXPECT_TRUE(m_log.Entries().empty());
}

} // namespace
