// Save file: a real save (write, flush and rename into a temporary folder), loading it back, the
// decode alone, and the MS-NRBF reader's speed on garbage, on large valid streams and on a large
// stream cut short at its end (the slowest way to be refused).
#include "game/save/SaveDataFormat.h"
#include "game/save/SaveDataManager.h"
#include "helpers/serialization/NrbfReader.h"
#include "helpers/serialization/NrbfWriter.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kMegabyte = 1024 * 1024;

/// A persistent folder of its own for the length of one benchmark.
class TempPersistentFolder {
public:
    // The folder exists before the body runs, so the persistent path is set to a place that is
    // already there. The path is global to the process, so only one of these objects should be
    // alive at a time.
    explicit TempPersistentFolder(const char* name) : m_folder(std::string("holdrun-bench-save-") + name) {
        engine::Application::SetPersistentDataPath(m_folder.Path());
    }
    // The destructor body runs before m_folder is destroyed, so the path is changed while the
    // folder object still exists.
    ~TempPersistentFolder() { engine::Application::SetPersistentDataPath(""); }

private:
    engine::FileSystem::TemporaryFolder m_folder;
};

// Returns the same values on every call, which lets BM_LoadFromDisk compare a loaded record with a
// fresh one.
game::SaveData SampleRecord() {
    game::SaveData d;
    d.m_levelIndex = 4;
    d.m_numCompletedLevels = 12;
    d.m_levelCount = 40;
    d.m_levelLoop = 3;
    d.m_hasSeenPrivacyPolicy = true;
    d.m_settings.musicOn = false;
    return d;
}

void BM_SaveToDisk(benchmark::State& state) {
    // Declared before the manager so that it is destroyed after it: the manager never outlives the
    // folder its path points to.
    TempPersistentFolder folder("write");
    game::SaveDataManager manager;
    manager.Create();
    manager.Data() = SampleRecord();
    for (auto _ : state) {
        // Makes each saved record differ from the one before: the first pass writes 41, the second
        // 42.
        manager.Data().m_levelCount += 1;
        manager.Save();
    }
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadFromDisk(benchmark::State& state) {
    TempPersistentFolder folder("read");
    game::SaveDataManager manager;
    manager.Create();
    manager.Data() = SampleRecord();
    // One save ahead of the timed loop gives Load a file to read.
    manager.Save();
    for (auto _ : state) {
        manager.Load();
        benchmark::DoNotOptimize(manager.Data().m_levelCount);
    }
    // Compared after the loop, so the comparison stays out of the timing.
    if (manager.Data() != SampleRecord()) {
        state.SkipWithError("the record did not load back");
    }
}
BENCHMARK(BM_LoadFromDisk)->Unit(benchmark::kMicrosecond);

void BM_EncodeAndDecodeInMemory(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    helpers::NrbfGraph graph;
    for (auto _ : state) {
        // The || chain stops at the first failing step, so the reader only sees bytes the writer
        // accepted. Building the record and its graph is inside the loop and is timed too.
        if (!helpers::NrbfWriter::Write(game::SaveDataFormat::ToGraph(SampleRecord()), bytes) ||
            !helpers::NrbfReader::Read(bytes, graph) || !game::SaveDataFormat::FromGraph(graph)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
}
BENCHMARK(BM_EncodeAndDecodeInMemory)->Unit(benchmark::kMicrosecond);

// Times the reader over one unchanging buffer, which the callers build before the loop starts. Any
// result other than expectValid ends the benchmark with an error, so a reader that wrongly accepts
// or refuses gives no speed figure.
void ReadAll(benchmark::State& state, const std::vector<uint8_t>& bytes, bool expectValid) {
    helpers::NrbfGraph graph;
    for (auto _ : state) {
        const bool ok = helpers::NrbfReader::Read(bytes, graph);
        benchmark::DoNotOptimize(ok);
        if (ok != expectValid) {
            state.SkipWithError("unexpected reader result");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    // Total bytes over all iterations, from which the library reports bytes per second: 1000
    // passes over 1 MiB count as 1,048,576,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// The standard fixes the mt19937 sequence, so a given seed yields the same bytes on every run.
// Each byte is the low 8 bits of one draw.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(rng());
    }
    return bytes;
}

void BM_ReaderRandomGarbage(benchmark::State& state) {
    ReadAll(state, RandomBytes(kMegabyte, 1), false);
}
BENCHMARK(BM_ReaderRandomGarbage);

/// Garbage behind a valid stream header, so the record parser itself meets it.
void BM_ReaderGarbageAfterHeader(benchmark::State& state) {
    std::vector<uint8_t> bytes = RandomBytes(kMegabyte, 2);
    const uint8_t header[] = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
    // Overwrites the first 17 random bytes instead of inserting, so the buffer stays exactly 1
    // MiB.
    std::copy(std::begin(header), std::end(header), bytes.begin());
    ReadAll(state, bytes, false);
}
BENCHMARK(BM_ReaderGarbageAfterHeader);

/// About 1 MB of one graph: a root with 4096 members, each a reference to a small object.
std::vector<uint8_t> LargeStream() {
    helpers::NrbfGraph g;
    g.objects.push_back(helpers::NrbfObject{"Bench.Root", "Bench", {}});
    const auto itemType = helpers::NrbfMemberType::Class("Bench.Item", "Bench");
    for (size_t i = 0; i < 4096; ++i) {
        // The reference is made before its target exists: item i lands at index i + 1 in the
        // push_back below, because the root holds index 0. The root is looked up afresh on each
        // pass, since push_back may move the objects.
        g.objects[0].Add("item" + std::to_string(i), itemType, helpers::NrbfObjectRef{i + 1});
        helpers::NrbfObject item{"Bench.Item", "Bench", {}};
        // The 200-character names make up most of the stream: 4096 × 200 = 819,200 characters. The
        // letter cycles through the alphabet, so item 27 is all 'b'.
        item.Add("id", helpers::NrbfMemberType::Primitive(helpers::NrbfPrimitiveType::Int32),
                 static_cast<int32_t>(i))
            .Add("name", helpers::NrbfMemberType::String(), std::string(200, static_cast<char>('a' + i % 26)))
            .Add("weight", helpers::NrbfMemberType::Primitive(helpers::NrbfPrimitiveType::Double), i * 0.5);
        g.objects.push_back(std::move(item));
    }
    std::vector<uint8_t> bytes;
    if (!helpers::NrbfWriter::Write(g, bytes)) {
        // A failed write yields an empty vector, not a partial stream.
        bytes.clear();
    }
    return bytes;
}

void BM_ReaderLargeValidStream(benchmark::State& state) {
    ReadAll(state, LargeStream(), true);
}
BENCHMARK(BM_ReaderLargeValidStream)->Unit(benchmark::kMicrosecond);

void BM_ReaderLargeStreamCutShort(benchmark::State& state) {
    std::vector<uint8_t> bytes = LargeStream();
    bytes.pop_back(); // the end record is missing: everything is parsed, then refused
    ReadAll(state, bytes, false);
}
BENCHMARK(BM_ReaderLargeStreamCutShort)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is a mistyped or
    // unknown argument and nothing is run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
