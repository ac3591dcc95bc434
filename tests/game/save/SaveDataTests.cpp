// Save data: the exact 445-byte file, loads that give every field back, every damaged, foreign or
// hostile file loading as fresh defaults and kept aside before a save replaces it, interrupted
// saves keeping the previous file, links planted under the save's names left alone, and the
// consent flags changing memory only.
#include "FileTraps.h"
#include "ScratchDir.h"
#include "game/save/SaveDataFormat.h"
#include "game/save/SaveDataManager.h"
#include "helpers/serialization/NrbfReader.h"
#include "helpers/serialization/NrbfWriter.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace game {
// Readable failure messages.
void PrintTo(const SaveData& d, std::ostream* os) {
    *os << "{levelIndex " << d.m_levelIndex << ", completed " << d.m_numCompletedLevels << ", sfx "
        << d.m_settings.sfxOn << ", music " << d.m_settings.musicOn << ", vibration "
        << d.m_settings.vibration << ", quality " << d.m_settings.graphicsQuality << ", seen "
        << d.m_hasSeenPrivacyPolicy << ", analytics " << d.m_hasConsentAnalytics << ", ads "
        << d.m_hasConsentAdvertising << ", count " << d.m_levelCount << ", loop " << d.m_levelLoop << "}";
}
} // namespace game

namespace fs = std::filesystem;
using game::SaveData;
using game::SaveDataFormat;
using game::SaveDataManager;
using game::Settings;

namespace {

/// The save file as its format is described, byte by byte, with named offsets.
class FileBuilder {
public:
    // The appenders return the builder, so a whole record can be written as one chain.
    FileBuilder& U8(uint8_t b) {
        m_bytes.push_back(b);
        return *this;
    }
    FileBuilder& Bool(bool b) { return U8(b ? 1 : 0); }
    // Lowest byte first. The cast to unsigned makes the shifts well defined for negative values:
    // -1 becomes FF FF FF FF, and 0x01020304 becomes 04 03 02 01.
    FileBuilder& I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        }
        return *this;
    }
    /// Every string of the file is shorter than 128 bytes: a one-byte length prefix.
    FileBuilder& Str(std::string_view s) {
        // From 128 on, the length would need a second prefix byte, which this builder does not
        // write.
        EXPECT_LT(s.size(), 128u);
        U8(static_cast<uint8_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Names the offset of the byte appended next, so a mark goes before its field. For a string
    // that byte is the length prefix, and the first character is at the mark + 1.
    FileBuilder& Mark(const std::string& name) {
        m_marks[name] = m_bytes.size();
        return *this;
    }
    // An unknown name throws, so a misspelt mark cannot quietly point at byte 0.
    size_t At(const std::string& name) const { return m_marks.at(name); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    std::map<std::string, size_t> m_marks;
};

// 71 characters, so the length prefix is 71. The damage table below sets it to 72.
constexpr std::string_view kLibrary =
    "Assembly-Corvane, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Builds the file without the writer under test, so comparing the two is an independent check.
// Only values depend on the record, and each has a fixed width, so the size is the same for every
// record. Ids tie the parts together: SaveData is object 1, the library is 2 and Settings is
// object 3.
FileBuilder ExpectedFile(const SaveData& d) {
    FileBuilder b;
    b.Mark("header").U8(0).I32(1).I32(-1).Mark("major").I32(1).I32(0);
    b.Mark("library").U8(12).I32(2).Mark("library name").Str(kLibrary);
    b.Mark("SaveData").U8(5).I32(1).Mark("SaveData name").Str("Assets.Scripts.Game.SaveData");
    b.Mark("SaveData count").I32(8);
    b.Mark("m_levelIndex name").Str("m_levelIndex").Str("m_numCompletedLevels").Str("m_settings");
    b.Str("m_hasSeenPrivacyPolicy").Str("m_hasConsentAnalytics").Str("m_hasConsentAdvertising");
    b.Str("m_levelCount").Str("m_levelLoop");
    // One byte for each of the eight members, in the order of their names. The third differs
    // because m_settings is the one member that is an object.
    b.Mark("SaveData binary types").U8(0).U8(0).U8(4).U8(0).U8(0).U8(0).U8(0).U8(0);
    // The second type list, again in member order: 8 for the integers, 1 for the flags, and for
    // m_settings its class name followed by the library id 2.
    b.Mark("m_levelIndex type")
        .U8(8)
        .U8(8)
        .Mark("m_settings type")
        .Str("Assets.Scripts.Game.Settings")
        .I32(2);
    b.U8(1).U8(1).U8(1).U8(8).U8(8);
    b.Mark("SaveData library id").I32(2);
    b.Mark("m_levelIndex").I32(d.m_levelIndex).I32(d.m_numCompletedLevels);
    // The settings are not stored inline. This is a reference to object 3, whose own record
    // follows once all values of SaveData are written, so the two ids must agree.
    b.Mark("m_settings").U8(9).Mark("m_settings id").I32(3);
    b.Bool(d.m_hasSeenPrivacyPolicy).Mark("m_hasConsentAnalytics").Bool(d.m_hasConsentAnalytics);
    b.Bool(d.m_hasConsentAdvertising);
    b.I32(d.m_levelCount).I32(d.m_levelLoop);
    b.Mark("Settings").U8(5).Mark("Settings id").I32(3).Str("Assets.Scripts.Game.Settings").I32(4);
    b.Str("sfxOn").Str("musicOn").Str("vibration").Mark("graphicsQuality name").Str("graphicsQuality");
    b.U8(0).U8(0).U8(0).U8(0).Mark("Settings primitive types").U8(1).U8(1).U8(1).U8(8).I32(2);
    b.Mark("sfxOn").Bool(d.m_settings.sfxOn).Bool(d.m_settings.musicOn).Bool(d.m_settings.vibration);
    b.I32(d.m_settings.graphicsQuality);
    b.Mark("end").U8(11);
    return b;
}

// Every field differs from its default, so neither a skipped field nor a fall back to defaults can
// go unnoticed. 0x01020304 has four different bytes and shows a wrong byte order, -2 needs the
// sign kept, and 0x7FFFFFFF is the largest int32_t.
SaveData EveryFieldChanged() {
    SaveData d;
    d.m_levelIndex = 7;
    d.m_numCompletedLevels = 0x01020304;
    d.m_settings = Settings{false, false, false, -2};
    d.m_hasSeenPrivacyPolicy = true;
    d.m_hasConsentAnalytics = true;
    d.m_hasConsentAdvertising = true;
    d.m_levelCount = 123456;
    d.m_levelLoop = 0x7FFFFFFF;
    return d;
}

// Decodes in memory in two steps: the reader turns bytes into a general graph, then FromGraph
// checks that the graph has the shape of a save. Stricter than a manager's Load, since bytes left
// over after the end record also give nullopt.
std::optional<SaveData> Decode(const std::vector<uint8_t>& bytes) {
    helpers::NrbfGraph graph;
    size_t consumed = 0;
    if (!helpers::NrbfReader::Read(bytes, graph, nullptr, &consumed) || consumed != bytes.size()) {
        return std::nullopt;
    }
    return SaveDataFormat::FromGraph(graph);
}

// m_manager plays the running game, and LoadFresh() plays the next start with a second manager on
// the same file. The log capture lasts for the whole test, so entry counts add up over all
// managers used in it.
class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is installed before Create, so the manager works in this test's folder from
        // the start.
        engine::Application::SetPersistentDataPath(m_folder.string());
        m_manager.Create();
    }
    void TearDown() override { engine::Application::SetPersistentDataPath(""); }

    std::vector<uint8_t> SavedBytes() const { return FileBytes(m_manager.FilePath()); }
    // A failed read is reported here and gives an empty vector, so the caller's comparison can
    // still run.
    static std::vector<uint8_t> FileBytes(const std::string& path) {
        engine::Result<std::vector<uint8_t>> bytes = engine::FileSystem::ReadBytes(path);
        EXPECT_TRUE(bytes) << path;
        return bytes ? std::move(bytes).Value() : std::vector<uint8_t>{};
    }
    // Truncating matters because tests write shorter files over longer ones. The stream closes on
    // return, so the bytes are there for the next load.
    void WriteSaveFile(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(m_manager.FilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    /// Loads the file into a manager whose record was changed first, so a fall back to
    /// defaults is visible.
    SaveData LoadFresh() {
        SaveDataManager manager;
        manager.Create();
        manager.Data() = EveryFieldChanged();
        manager.Load();
        return manager.Data();
    }

    engine::LogCapture m_log;
    testing_support::ScratchDir m_folder{"holdrun-save"};
    SaveDataManager m_manager;
};

TEST_F(SaveDataTest, FirstStartIsAllDefaults) {
    // Changed first, so the defaults checked below must come from Load resetting the record and
    // not from its construction.
    m_manager.Data() = EveryFieldChanged();
    m_manager.Load(); // no file yet
    const SaveData& d = m_manager.Data();
    EXPECT_EQ(d.m_levelIndex, 0);
    EXPECT_EQ(d.m_numCompletedLevels, 0);
    EXPECT_TRUE(d.m_settings.sfxOn);
    EXPECT_TRUE(d.m_settings.musicOn);
    EXPECT_TRUE(d.m_settings.vibration);
    EXPECT_EQ(d.m_settings.graphicsQuality, 0);
    EXPECT_FALSE(d.m_hasSeenPrivacyPolicy);
    EXPECT_FALSE(d.m_hasConsentAnalytics);
    EXPECT_FALSE(d.m_hasConsentAdvertising);
    EXPECT_EQ(d.m_levelCount, 0);
    EXPECT_EQ(d.m_levelLoop, 0);
    EXPECT_EQ(m_manager.FilePath(), m_folder.string() + "/HoldRun.dat");
    // Loading without a file must not create one.
    EXPECT_FALSE(fs::exists(m_manager.FilePath()));
}

TEST_F(SaveDataTest, SavedFileIsExactlyTheDescribedBytes) {
    // The builder's own framing, checked once against literal bytes.
    const std::vector<uint8_t> defaults = ExpectedFile(SaveData{}).Bytes();
    // 17 bytes: one record type byte and four 32-bit integers.
    const std::vector<uint8_t> header(defaults.begin(), defaults.begin() + 17);
    EXPECT_EQ(header, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}));

    for (const SaveData& d : {SaveData{}, EveryFieldChanged()}) {
        m_manager.Data() = d;
        m_manager.Save();
        const std::vector<uint8_t> expected = ExpectedFile(d).Bytes();
        // Both records take 445 bytes: 323 of description before the first value, then 122 for the
        // values, the Settings record and the end byte.
        ASSERT_EQ(expected.size(), 445u);
        EXPECT_EQ(SavedBytes(), expected);
    }
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataTest, AGraphFilledAgainWritesTheBytesOfAFreshOne) {
    // The kept graph starts empty, then holds an earlier record; a graph of another shape (one
    // member short) is rebuilt whole.
    helpers::NrbfGraph odd = SaveDataFormat::ToGraph(SaveData{});
    // objects[1] is the Settings object. Without its last member, graphicsQuality, there is no
    // slot for that value, so overwriting values in place would not be enough.
    odd.objects[1].members.pop_back();
    for (helpers::NrbfGraph start : {helpers::NrbfGraph{}, SaveDataFormat::ToGraph(SaveData{}), odd}) {
        helpers::NrbfGraph kept = std::move(start);
        // Changed, default, then changed again on the same graph, so a value left over from the
        // previous fill shows in either direction.
        for (const SaveData& d : {EveryFieldChanged(), SaveData{}, EveryFieldChanged()}) {
            SaveDataFormat::FillGraph(d, kept);
            std::vector<uint8_t> filled;
            std::vector<uint8_t> fresh;
            ASSERT_TRUE(helpers::NrbfWriter::Write(kept, filled));
            ASSERT_TRUE(helpers::NrbfWriter::Write(SaveDataFormat::ToGraph(d), fresh));
            EXPECT_EQ(filled, fresh);
            // Compared with the hand-built file too, since an error shared by FillGraph and
            // ToGraph would pass the check above.
            EXPECT_EQ(filled, ExpectedFile(d).Bytes());
        }
    }
}

TEST_F(SaveDataTest, LoadAfterSaveGivesEveryFieldBack) {
    // Each field alone, so a field swapped with another of its type is caught.
    std::vector<SaveData> records(12);
    // Records 0 to 10 each move one of the eleven fields off its default, and the last one moves
    // them all.
    records[0].m_levelIndex = 3;
    records[1].m_numCompletedLevels = 4;
    records[2].m_settings.sfxOn = false;
    records[3].m_settings.musicOn = false;
    records[4].m_settings.vibration = false;
    records[5].m_settings.graphicsQuality = 2;
    records[6].m_hasSeenPrivacyPolicy = true;
    records[7].m_hasConsentAnalytics = true;
    records[8].m_hasConsentAdvertising = true;
    records[9].m_levelCount = 11;
    records[10].m_levelLoop = 5;
    records[11] = EveryFieldChanged();
    for (size_t i = 0; i < records.size(); ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(helpers::NrbfWriter::Write(SaveDataFormat::ToGraph(records[i]), bytes));
        // A failed decode gives nullopt, which equals no record, so it fails here as well.
        EXPECT_EQ(Decode(bytes), records[i]) << "record " << i;
    }
    // And once through the file.
    m_manager.Data() = records.back();
    m_manager.Save();
    EXPECT_EQ(LoadFresh(), records.back());
}

TEST_F(SaveDataTest, TwoSavesInARowHaveTheSameLengthAndTheSecondWins) {
    m_manager.Data() = EveryFieldChanged();
    m_manager.Save();
    // Measured before the second save replaces the file. Values have fixed widths, so a nearly
    // default record is as long as a fully changed one.
    const uintmax_t first = fs::file_size(m_manager.FilePath());
    m_manager.Data() = SaveData{};
    m_manager.Data().m_levelIndex = 1;
    m_manager.Save();
    EXPECT_EQ(fs::file_size(m_manager.FilePath()), first);
    EXPECT_EQ(LoadFresh(), m_manager.Data());
}

TEST_F(SaveDataTest, EveryTruncationLoadsAsDefaults) {
    const std::vector<uint8_t> valid = ExpectedFile(EveryFieldChanged()).Bytes();
    WriteSaveFile(valid);
    // The whole file is accepted first, so the refusals below come from the missing bytes alone.
    ASSERT_EQ(LoadFresh(), EveryFieldChanged());
    // Runs from the empty file up to 444 bytes, where only the end byte is missing; that is
    // refused too.
    for (size_t n = 0; n < valid.size(); ++n) {
        WriteSaveFile(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_EQ(LoadFresh(), SaveData{}) << "length " << n;
    }
    // Falling back to defaults is silent while loading. The warning comes only when a save keeps
    // the damaged file aside.
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataTest, DamagedForeignAndHostileFilesLoadAsDefaults) {
    const FileBuilder b = ExpectedFile(EveryFieldChanged());
    struct Flip {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Offsets count from the marks, and a string's mark is its length byte. So "m_levelIndex name"
    // + 12 is the last letter and makes "m_levelIndey", while "graphicsQuality name" + 1 changes
    // only the case of the first letter. A length of 72 on the 71-character library name swallows
    // the first byte of the next record.
    const Flip flips[] = {
        {"header record type", b.At("header"), 1},
        {"major version", b.At("major"), 2},
        {"library record type", b.At("library"), 13},
        {"library name length", b.At("library name"), 72},
        {"library name", b.At("library name") + 10, 'X'},
        {"SaveData record type", b.At("SaveData"), 4},
        {"SaveData class name", b.At("SaveData name") + 28, 'X'},
        {"member count", b.At("SaveData count"), 7},
        {"member name", b.At("m_levelIndex name") + 12, 'y'},
        {"m_settings binary type", b.At("SaveData binary types") + 2, 0},
        {"m_levelIndex primitive type", b.At("m_levelIndex type"), 9},
        {"Settings class in the member type", b.At("m_settings type") + 20, 'X'},
        {"SaveData library id", b.At("SaveData library id"), 3},
        {"m_settings record type", b.At("m_settings"), 6},
        {"m_settings reference", b.At("m_settings id"), 4},
        {"Settings object id", b.At("Settings id"), 1},
        {"Settings member name", b.At("graphicsQuality name") + 1, 'G'},
        {"graphicsQuality primitive type", b.At("Settings primitive types") + 3, 11},
        {"end record", b.At("end"), 12},
    };
    for (const Flip& f : flips) {
        std::vector<uint8_t> bytes = b.Bytes();
        // If the byte already had the new value, the case would change nothing and test nothing.
        ASSERT_NE(bytes[f.at], f.value) << f.what;
        bytes[f.at] = f.value;
        WriteSaveFile(bytes);
        EXPECT_EQ(LoadFresh(), SaveData{}) << f.what;
    }
    // A value byte is just data: the file still loads, with that value.
    std::vector<uint8_t> changedValue = b.Bytes();
    // The lowest byte of the integer comes first, so this turns 7 into 9 and leaves the other
    // three bytes at zero.
    changedValue[b.At("m_levelIndex")] = 9;
    WriteSaveFile(changedValue);
    EXPECT_EQ(LoadFresh().m_levelIndex, 9);

    FileBuilder hugeLength;
    // A correct header and the start of the library record, up to its name. The length bytes that
    // follow carry seven bits each: four times 0x7F and then 7 << 28 make 2147483647, with only
    // two characters behind them. The length has to be checked against the bytes that remain.
    hugeLength.U8(0).I32(1).I32(-1).I32(1).I32(0).U8(12).I32(2);
    for (uint8_t byte : std::initializer_list<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'A', 's'}) {
        hugeLength.U8(byte);
    }
    // Everything before the member count is correct. FF FF FF 7F then claims 2147483647 members,
    // followed by a single one-letter name.
    std::vector<uint8_t> hugeCount(b.Bytes().begin(),
                                   b.Bytes().begin() + static_cast<std::ptrdiff_t>(b.At("SaveData count")));
    for (uint8_t byte : std::initializer_list<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1, 'm'}) {
        hugeCount.push_back(byte);
    }
    const std::string json = "{\"m_levelIndex\": 3}";
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"empty", {}},
        {"foreign (JSON)", std::vector<uint8_t>(json.begin(), json.end())},
        {"foreign (PNG signature)", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
        {"huge string length", hugeLength.Bytes()},
        {"huge member count", hugeCount},
    };
    for (const auto& [what, bytes] : files) {
        WriteSaveFile(bytes);
        EXPECT_EQ(LoadFresh(), SaveData{}) << what;
    }
    // A directory where the file should be.
    fs::remove(m_manager.FilePath());
    // The file has to be removed first, since a directory cannot be created where a file stands.
    fs::create_directory(m_manager.FilePath());
    EXPECT_EQ(LoadFresh(), SaveData{});
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataTest, WellFormedStreamsOfAnotherShapeLoadAsDefaults) {
    // Changes the graph and not the bytes. The writer has to accept the result, so the stream
    // itself is well formed and only its shape is not that of a save.
    auto variant = [](auto change) {
        helpers::NrbfGraph g = SaveDataFormat::ToGraph(EveryFieldChanged());
        change(g);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(helpers::NrbfWriter::Write(g, bytes));
        return bytes;
    };
    WriteSaveFile(variant([](helpers::NrbfGraph&) {}));
    ASSERT_EQ(LoadFresh(), EveryFieldChanged()); // the unchanged graph loads

    // objects[0] is the record, its member 2 is m_settings, and objects[1] is Settings. A
    // reference to index 0 therefore makes the record its own settings. The two reordered members
    // are both integers, so only their names give the swap away, and the Int64 value 3 would fit
    // the field but has the wrong type.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"m_settings null",
         variant([](helpers::NrbfGraph& g) { g.objects[0].members[2].value = helpers::NrbfNull{}; })},
        {"root is Settings", variant([](helpers::NrbfGraph& g) { std::swap(g.objects[0], g.objects[1]); })},
        {"m_settings is the record itself",
         variant([](helpers::NrbfGraph& g) { g.objects[0].members[2].value = helpers::NrbfObjectRef{0}; })},
        {"extra member", variant([](helpers::NrbfGraph& g) {
             g.objects[0].Add("m_extra",
                              helpers::NrbfMemberType::Primitive(helpers::NrbfPrimitiveType::Int32), 1);
         })},
        {"members reordered",
         variant([](helpers::NrbfGraph& g) { std::swap(g.objects[0].members[0], g.objects[0].members[1]); })},
        {"Int64 field", variant([](helpers::NrbfGraph& g) {
             g.objects[0].members[0].type =
                 helpers::NrbfMemberType::Primitive(helpers::NrbfPrimitiveType::Int64);
             g.objects[0].members[0].value = int64_t{3};
         })},
        {"another library", variant([](helpers::NrbfGraph& g) { g.objects[1].libraryName = "Other"; })},
    };
    for (const auto& [what, bytes] : files) {
        WriteSaveFile(bytes);
        EXPECT_EQ(LoadFresh(), SaveData{}) << what;
    }
}

TEST_F(SaveDataTest, InterruptedSaveKeepsThePreviousFileAndTheRecord) {
    m_manager.Data() = EveryFieldChanged();
    m_manager.Save();
    const std::vector<uint8_t> before = SavedBytes();

    // The disk fills up while the new file is written, before the rename.
    m_manager.Data().m_levelIndex = 99;
    {
        // 100 bytes are fewer than the 445 a save needs, so writing stops partway. The limit ends
        // with the scope, before the files are compared and the save is tried again.
        testing_support::FileSizeLimit diskFull(100);
        m_manager.Save();
    }
    EXPECT_TRUE(m_manager.LastSaveFailed());
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(m_manager.Data().m_levelIndex, 99); // the live record goes on
    // A restart now would bring back the last complete save, without the 99.
    EXPECT_EQ(LoadFresh(), EveryFieldChanged());
    // One entry is left in the folder, the save itself, so the failed attempt leaves no partial
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(m_log.Entries().empty());

    // The same manager recovers without a new load, and a successful save clears the flag.
    m_manager.Save();
    EXPECT_FALSE(m_manager.LastSaveFailed());
}

TEST_F(SaveDataTest, ASaveThatCannotBeWrittenIsQuietButKnownToTheManager) {
    EXPECT_FALSE(m_manager.LastSaveFailed()); // nothing saved yet
    // A file stands where the data folder should be.
    const fs::path blocked = m_folder / "blocked";
    std::ofstream(blocked) << "x";
    engine::Application::SetPersistentDataPath(blocked.string());
    SaveDataManager manager;
    manager.Create();
    manager.Load();
    // Cleared after Load, so the check below covers the save alone.
    m_log.Clear(); // the engine's own warning about the folder
    manager.Save();
    EXPECT_TRUE(manager.LastSaveFailed());
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataTest, ReadsWhatTheDotNetReaderAccepts) {
    const FileBuilder b = ExpectedFile(EveryFieldChanged());
    // Bytes after the end record are not read.
    std::vector<uint8_t> trailing = b.Bytes();
    // The extra bytes start with 0 and 11, the types of the header and end records, and still must
    // not be taken for more of the stream.
    trailing.insert(trailing.end(), {0, 11, 0xFF, 'x'});
    WriteSaveFile(trailing);
    EXPECT_EQ(LoadFresh(), EveryFieldChanged());

    // Any boolean byte but 0 is true.
    SaveData expected;
    expected.m_settings.sfxOn = true;
    expected.m_hasConsentAnalytics = true;
    std::vector<uint8_t> booleans = ExpectedFile(SaveData{}).Bytes();
    const FileBuilder layout = ExpectedFile(SaveData{});
    // One flag that is true by default and one that is false. A test for exactly 1 would read both
    // as false.
    booleans[layout.At("sfxOn")] = 2;
    booleans[layout.At("m_hasConsentAnalytics")] = 0xFF;
    WriteSaveFile(booleans);
    EXPECT_EQ(LoadFresh(), expected);
    // Saved again, the file is the usual one.
    SaveDataManager manager;
    manager.Create();
    manager.Load();
    manager.Save();
    // 2 and 0xFF come back as plain 1, because the record holds a bool and not the byte it was
    // read from.
    EXPECT_EQ(SavedBytes(), ExpectedFile(expected).Bytes());
    // Nothing was kept aside, so the odd bytes counted as a readable save and not as a damaged
    // one.
    EXPECT_FALSE(fs::exists(m_manager.FilePath() + ".bad"));
    EXPECT_TRUE(m_log.Entries().empty());
}

TEST_F(SaveDataTest, ADamagedSaveIsKeptAsideBeforeTheFirstSaveReplacesIt) {
    std::vector<uint8_t> damaged = ExpectedFile(EveryFieldChanged()).Bytes();
    // 300 of 445 bytes end inside the type description, before the first value at offset 323, so
    // there is nothing to recover.
    damaged.resize(300);
    WriteSaveFile(damaged);
    const std::string bad = m_manager.FilePath() + ".bad";

    m_manager.Load();
    EXPECT_EQ(m_manager.Data(), SaveData{}); // the game runs on defaults
    EXPECT_EQ(SavedBytes(), damaged);        // and loading alone touches nothing
    EXPECT_TRUE(m_log.Entries().empty());

    m_manager.Data().m_levelIndex = 1;
    // The first save after a damaged load has two steps in a fixed order: the damaged file moves
    // to the .bad name, then the new file is written.
    m_manager.Save();
    EXPECT_FALSE(m_manager.LastSaveFailed());
    engine::Result<std::vector<uint8_t>> kept = engine::FileSystem::ReadBytes(bad);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.Value(), damaged);
    EXPECT_EQ(LoadFresh().m_levelIndex, 1);
    EXPECT_EQ(m_log.Entries().size(), 1u);
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning, "HoldRun.dat.bad"), 1);

    // Later saves replace the new file only, without another word.
    m_manager.Data().m_levelIndex = 2;
    // The manager must have forgotten the damage by now. Otherwise this save would move the good
    // file over the damaged one kept aside.
    m_manager.Save();
    EXPECT_EQ(LoadFresh().m_levelIndex, 2);
    kept = engine::FileSystem::ReadBytes(bad);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.Value(), damaged);
    EXPECT_EQ(m_log.Entries().size(), 1u);

    // A save found damaged at a later start replaces the older one kept: the newest is kept.
    const std::vector<uint8_t> foreign = {'{', '}'};
    WriteSaveFile(foreign);
    // A new manager stands for the later start; the damage is noticed in its own Load.
    SaveDataManager later;
    later.Create();
    later.Load();
    later.Save();
    kept = engine::FileSystem::ReadBytes(bad);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.Value(), foreign);
    EXPECT_EQ(SavedBytes(), ExpectedFile(SaveData{}).Bytes());
    // Two in all: one for each damaged file kept aside during this test.
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning, "HoldRun.dat.bad"), 2);
}

TEST_F(SaveDataTest, ADamagedSaveThatCannotBeKeptAsideIsNotOverwritten) {
    const std::vector<uint8_t> damaged = {0, 1, 2};
    WriteSaveFile(damaged);
    // Something that a file cannot be renamed over stands at the name kept aside.
    fs::create_directories(m_folder / "HoldRun.dat.bad" / "inside");
    m_manager.Load();
    // Keeping the old file aside comes before writing. When that fails, the save is given up, so
    // the only copy of the damaged file stays where it is.
    m_manager.Save();
    EXPECT_TRUE(m_manager.LastSaveFailed());
    EXPECT_EQ(SavedBytes(), damaged);
    EXPECT_TRUE(m_log.Entries().empty());

    // With the obstacle gone, the same manager tries again without another Load, so it still knows
    // that the file has to be kept aside.
    fs::remove_all(m_folder / "HoldRun.dat.bad");
    m_manager.Save(); // kept aside now, then saved
    EXPECT_FALSE(m_manager.LastSaveFailed());
    EXPECT_EQ(SavedBytes(), ExpectedFile(SaveData{}).Bytes());
}

TEST_F(SaveDataTest, LinksPlantedUnderTheSaveNamesLeaveTheirTargetsUntouched) {
    // The targets lie outside the save folder, so a change to one of them can only come from a
    // write that followed a link.
    testing_support::ScratchDir outside{"holdrun-save-decoy"};
    const testing_support::Decoy saveTarget(outside / "save-target");
    const testing_support::Decoy badTarget(outside / "bad-target");
    const testing_support::Decoy tempTarget(outside / "temp-target");
    saveTarget.PlantSymlink(m_manager.FilePath());
    badTarget.PlantSymlink(m_manager.FilePath() + ".bad");
    tempTarget.PlantSymlink(m_folder / ".HoldRun.dat.tmp");

    m_manager.Load(); // the link's target is no save: defaults, and the link is kept aside
    EXPECT_EQ(m_manager.Data(), SaveData{});
    m_manager.Data() = EveryFieldChanged();
    m_manager.Save();
    // The second save starts from different conditions: the save name now holds a regular file,
    // and there is nothing left to keep aside.
    m_manager.Save();
    EXPECT_FALSE(m_manager.LastSaveFailed());

    EXPECT_TRUE(saveTarget.Untouched());
    EXPECT_TRUE(badTarget.Untouched());
    EXPECT_TRUE(tempTarget.Untouched());
    EXPECT_FALSE(fs::is_symlink(m_manager.FilePath()));
    EXPECT_EQ(SavedBytes(), ExpectedFile(EveryFieldChanged()).Bytes());
    // The link found here is the one from the save name, not the one planted at .bad, so the move
    // replaced the planted link instead of going through it.
    EXPECT_EQ(fs::read_symlink(m_manager.FilePath() + ".bad"), saveTarget.path()); // the link itself
}

TEST_F(SaveDataTest, SaveCreatesAMissingFolder) {
    // Removed after SetUp has run Create, so the folder has to be made by the save itself.
    fs::remove_all(m_folder.path());
    m_manager.Save();
    EXPECT_EQ(SavedBytes(), ExpectedFile(SaveData{}).Bytes());
}

TEST_F(SaveDataTest, ConsentSettersAndResetChangeMemoryOnly) {
    m_manager.Save();
    const std::vector<uint8_t> before = SavedBytes();

    // Used through the interface, while the checks on Data() show that both views share one
    // record.
    helpers::IPrivacyPolicySaveData& consent = m_manager;
    // One flag is set alone first, so a setter that writes to another flag is caught.
    consent.SetHasUserConsentAdvertising(true);
    EXPECT_TRUE(consent.HasUserConsentAdvertising());
    EXPECT_FALSE(consent.HasUserConsentAnalytics());
    EXPECT_FALSE(consent.HasSeenPrivacyPolicy());
    consent.SetHasUserConsentAnalytics(true);
    consent.SetHasSeenPrivacyPolicy(true);
    EXPECT_TRUE(m_manager.Data().m_hasConsentAdvertising);
    EXPECT_TRUE(m_manager.Data().m_hasConsentAnalytics);
    EXPECT_TRUE(m_manager.Data().m_hasSeenPrivacyPolicy);
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(LoadFresh(), SaveData{}); // lost if the application ended now

    consent.Save();
    SaveData expected;
    expected.m_hasConsentAdvertising = expected.m_hasConsentAnalytics = expected.m_hasSeenPrivacyPolicy =
        true;
    EXPECT_EQ(LoadFresh(), expected);

    // The reset does not save. Until the next Save, a restart would bring the three flags back.
    m_manager.ResetSaveData();
    EXPECT_EQ(m_manager.Data(), SaveData{});
    EXPECT_EQ(LoadFresh(), expected); // the file is untouched
}

TEST_F(SaveDataTest, RandomMutationsNeverCrashAndWhatLoadsSavesAgain) {
    const std::vector<uint8_t> valid = ExpectedFile(EveryFieldChanged()).Bytes();
    // The fixed seed repeats the same run, so a failing round number can be reproduced. The raw
    // generator output is used because the standard fixes its sequence, while the distributions
    // may differ between libraries.
    std::mt19937 rng(445);
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> bytes = valid;
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // Taken modulo the current size, since an earlier edit may have removed a byte. At
            // most three go, so the size never reaches zero.
            const size_t at = rng() % bytes.size();
            if (rng() % 8 == 0) {
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                bytes[at] = static_cast<uint8_t>(rng());
            }
        }
        // A refusal is a good outcome and needs no check. What does decode must be a complete
        // record.
        if (const std::optional<SaveData> d = Decode(bytes)) {
            // Only values changed: the record writes back to the same 445-byte layout.
            std::vector<uint8_t> again;
            ASSERT_TRUE(helpers::NrbfWriter::Write(SaveDataFormat::ToGraph(*d), again));
            // Compared with a file built from the decoded record, not with the mutated bytes: a
            // flag byte of 2 is accepted but written back as 1.
            EXPECT_EQ(again, ExpectedFile(*d).Bytes()) << "round " << round;
        }
    }
}

} // namespace
