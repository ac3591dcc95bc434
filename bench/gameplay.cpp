// Gameplay: a race level with the player and 5 rivals running for 60 s of game time, measured per
// frame (gameplay, physics, animation and tweens of one headless frame, in thread CPU time) and
// counted in heap allocations per frame once the level runs steadily.
#include "engine/anim/AnimationSystem.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/camera/CameraPoint.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/ScenePrefabManager.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

double ThreadCpuMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

/// The test content: tests/data next to this folder.
std::string TestDataDir() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "data").string();
}

void BM_RaceOfSixRunners(benchmark::State& state) {
    engine::Debug::SetConsoleEnabled(false);
    game::GameHost::RegisterAllTypes();
    engine::Assets::SetRoot(TestDataDir());
    engine::EngineConfig config;
    engine::LoadProjectSettings("ProjectSettings.json", config.settings);
    engine::Engine engine(std::move(config));
    engine::ScriptedInput& input = engine.AddSystem(std::make_unique<engine::InputSystem>()).Script();
    engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
    engine.AddSystem(std::make_unique<engine::AnimationSystem>());
    engine.AddSystem(std::make_unique<engine::TweenSystem>());

    std::unique_ptr<engine::GameObject> manager = engine::GameObject::CreateDetached("GameManager");
    auto* gm = manager->AddComponent<game::GameManager>();
    gm->m_data = engine::Assets::Load<game::GameManagerData>("data/GameManagerData.asset.json");
    manager->AddComponent<helpers::ScenePrefabManager>();
    engine::Instantiate(*manager);
    std::unique_ptr<engine::GameObject> camera = engine::GameObject::CreateDetached("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<game::GameCamera>();
    engine::Instantiate(*camera);

    auto prefab = engine::Assets::Load<engine::Prefab>("levels/Race.prefab.json");
    if (!prefab || !gm->m_data || !engine::Assets::TakeErrors().empty()) {
        state.SkipWithError("the race level or the game data did not load");
        return;
    }
    helpers::ScenePrefabManager* levels = game::GameManager::ScenePrefabManager();
    levels->m_scenePrefabs = {prefab};
    levels->Load(0);
    engine.StepFrames(1);
    game::LevelManager* level = game::LevelManager::Instance();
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
            engine.Step(kDt);
            const double spent = ThreadCpuMicroseconds() - start;
            if (frame >= kWarmUp) {
                steadyAllocations += app::AllocationCount() - allocationsBefore;
                frameMicros.push_back(spent);
            }
        }
    }
    double sum = 0.0;
    for (double us : frameMicros) {
        sum += us;
    }
    std::vector<double> sorted = frameMicros;
    std::sort(sorted.begin(), sorted.end());
    const size_t p99 =
        std::min(sorted.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(sorted.size())));
    state.counters["frame_mean_us"] = sum / static_cast<double>(frameMicros.size());
    state.counters["frame_p99_us"] = sorted[p99];
    state.counters["frame_max_us"] = sorted.back();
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
