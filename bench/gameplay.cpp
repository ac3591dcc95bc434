// Gameplay: a race level with the player and 5 rivals running for 60 s of game time, measured per
// frame (gameplay, physics, animation and tweens of one headless frame, in thread CPU time) and
// counted in heap allocations per frame once the level runs steadily.
#include "engine/content/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/FileSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Backends.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "testing/AssetOrNull.h"
#include "testing/GameScene.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

double ThreadCpuMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

void BM_RaceOfSixRunners(benchmark::State& state) {
    engine::Debug::SetConsoleEnabled(false);
    // The game manager loads and saves its record: in a folder of its own, never the player's.
    engine::FileSystem::TemporaryFolder dataDir("holdrun-bench-gameplay");
    if (dataDir.Path().empty()) {
        state.SkipWithError("no temporary data folder");
        return;
    }
    engine::Application::SetPersistentDataPath(dataDir.Path());
    std::unique_ptr<engine::Engine> engine = testing_support::CreateGameEngine(HOLDRUN_TEST_DATA_DIR);
    engine::ScriptedInput& input = *engine::GetScriptedInput(*engine);
    testing_support::InstantiateGameScene();

    auto prefab =
        testing_support::AssetOrNull(engine::Assets::Load<engine::Prefab>("levels/Race.prefab.json"));
    if (!prefab || !game::GameManager::Instance()->m_data || !engine::Assets::TakeErrors().empty()) {
        state.SkipWithError("the race level or the game data did not load");
        return;
    }
    game::LevelManager* level = testing_support::LoadOnlyLevel(*engine, prefab);
    if (!level) {
        state.SkipWithError("the race level did not start");
        return;
    }
    level->StartGameplay();
    input.PointerDown({270, 480});

    constexpr double kDt = 1.0 / 60.0;
    constexpr int kFrames = 60 * 60;
    constexpr int kWarmUp = 60; // the first second: runners join their tracks, buffers grow to size
    std::vector<double> frameMicros;
    frameMicros.reserve(kFrames);
    uint64_t steadyAllocations = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            // The player lets go for half a second every 4 s, as a player would before a hazard.
            if (frame % 240 == 200) {
                input.PointerUp();
            } else if (frame % 240 == 230) {
                input.PointerDown({270, 480});
            }
            const uint64_t allocationsBefore = app::AllocationCount();
            const double start = ThreadCpuMicroseconds();
            engine->Step(kDt);
            const double spent = ThreadCpuMicroseconds() - start;
            if (frame >= kWarmUp) {
                steadyAllocations += app::AllocationCount() - allocationsBefore;
                frameMicros.push_back(spent);
            }
        }
    }
    const double sum = std::accumulate(frameMicros.begin(), frameMicros.end(), 0.0);
    std::sort(frameMicros.begin(), frameMicros.end());
    const size_t p99 =
        std::min(frameMicros.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(frameMicros.size())));
    state.counters["frame_mean_us"] = sum / static_cast<double>(frameMicros.size());
    state.counters["frame_p99_us"] = frameMicros[p99];
    state.counters["frame_max_us"] = frameMicros.back();
    state.counters["allocs_all_frames"] = static_cast<double>(app::AllocationCount());
    state.counters["allocs_per_frame"] =
        static_cast<double>(steadyAllocations) / static_cast<double>(frameMicros.size());
    game::Player* player = level->m_player();
    state.counters["player_progress"] = player ? player->m_mover()->m_splineMovement()->m_progress() : -1.0;
    state.counters["level_playing"] = level->m_state() == game::LevelState::Playing ? 1.0 : 0.0;
}
BENCHMARK(BM_RaceOfSixRunners)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
