// Gameplay: a race level with the player and 5 rivals running for 60 s of game time, and the same race
// crowded with up to 100 runners, measured per frame (gameplay, physics, animation and tweens of one
// headless frame, in thread CPU time) and counted in heap allocations per frame once the level runs
// steadily. The race with the game's HUD from content on top (its coin counter counting with coins
// in flight, its course bar following the player, a label over each of the five rivals) gives the
// HUD's share: the frame, and the overlay the renderer would draw from it, in thread CPU time.
#include "engine/content/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Backends.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/spline/TrackSpline.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRenderer.h"
#include "game/GameManager.h"
#include "game/level/FinishTrigger.h"
#include "game/level/LevelManager.h"
#include "game/runner/AIInput.h"
#include "game/runner/Mover.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/HUDCoins.h"
#include "game/ui/HUDProgressBar.h"
#include "game/ui/RivalLabels.h"
#include "helpers/Spline3DMovement.h"
#include "helpers/ui/widgets/CurrencyDisplayManager.h"
#include "helpers/ui/widgets/UIFillImage.h"
#include "helpers/ui/widgets/UIFlyerSpawner.h"
#include "testing/AssetOrNull.h"
#include "testing/GameScene.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

double ThreadCpuMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

/// The per-frame figures of a run, over its steady frames (after the warm-up).
struct FrameFigures {
    std::vector<double> frameMicros;
    uint64_t steadyAllocations = 0;
};

void ReportFrames(benchmark::State& state, FrameFigures& figures) {
    std::vector<double>& frameMicros = figures.frameMicros;
    const double sum = std::accumulate(frameMicros.begin(), frameMicros.end(), 0.0);
    std::sort(frameMicros.begin(), frameMicros.end());
    const size_t p99 =
        std::min(frameMicros.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(frameMicros.size())));
    state.counters["frame_mean_us"] = sum / static_cast<double>(frameMicros.size());
    state.counters["frame_p99_us"] = frameMicros[p99];
    state.counters["frame_max_us"] = frameMicros.back();
    state.counters["allocs_per_frame"] =
        static_cast<double>(figures.steadyAllocations) / static_cast<double>(frameMicros.size());
}

/// A headless game scene with one level template as its only level, started and with the player
/// holding, in a data folder of its own (the game manager loads and saves its record there, never
/// in the player's).
class RaceRun {
public:
    /// Sets up the engine and loads the race level; makeLevel may build another template from it.
    /// Reports the failure to state (Ready() false) when anything did not load or start.
    using MakeLevel =
        std::function<engine::AssetRef<engine::Prefab>(const engine::AssetRef<engine::Prefab>&)>;
    explicit RaceRun(benchmark::State& state, const MakeLevel& makeLevel = nullptr)
        : m_dataDir("holdrun-bench-gameplay") {
        engine::Debug::SetConsoleEnabled(false);
        if (m_dataDir.Path().empty()) {
            state.SkipWithError("no temporary data folder");
            return;
        }
        engine::Application::SetPersistentDataPath(m_dataDir.Path());
        m_engine = testing_support::CreateGameEngine(HOLDRUN_TEST_DATA_DIR);
        testing_support::InstantiateGameScene();
        auto prefab =
            testing_support::AssetOrNull(engine::Assets::Load<engine::Prefab>("levels/Race.prefab.json"));
        if (!prefab || !game::GameManager::Instance()->m_data || !engine::Assets::TakeErrors().empty()) {
            state.SkipWithError("the race level or the game data did not load");
            return;
        }
        if (makeLevel) {
            prefab = makeLevel(prefab);
            if (!prefab) {
                state.SkipWithError("the level could not be built from the race");
                return;
            }
        }
        m_level = testing_support::LoadOnlyLevel(*m_engine, prefab);
        if (!m_level) {
            state.SkipWithError("the race level did not start");
            return;
        }
        m_level->StartGameplay();
        Input().PointerDown({270, 480});
    }

    bool Ready() const { return m_level != nullptr; }
    engine::Engine& Engine() const { return *m_engine; }
    game::LevelManager& Level() const { return *m_level; }
    engine::ScriptedInput& Input() const { return *engine::GetScriptedInput(*m_engine); }

    /// Steps frames at 60 per second, timing each in thread CPU time and counting its allocations
    /// once the first second (runners join their tracks, buffers grow to size) has passed.
    void Run(int frames, FrameFigures& figures) {
        constexpr double kDt = 1.0 / 60.0;
        constexpr int kWarmUp = 60;
        figures.frameMicros.reserve(figures.frameMicros.size() + static_cast<size_t>(frames));
        for (int frame = 0; frame < frames; ++frame) {
            // The player lets go for half a second every 4 s, as a player would before a hazard.
            if (frame % 240 == 200) {
                Input().PointerUp();
            } else if (frame % 240 == 230) {
                Input().PointerDown({270, 480});
            }
            const uint64_t allocationsBefore = app::AllocationCount();
            const double start = ThreadCpuMicroseconds();
            m_engine->Step(kDt);
            const double spent = ThreadCpuMicroseconds() - start;
            if (frame >= kWarmUp) {
                figures.steadyAllocations += app::AllocationCount() - allocationsBefore;
                figures.frameMicros.push_back(spent);
            }
        }
    }

private:
    engine::FileSystem::TemporaryFolder m_dataDir;
    std::unique_ptr<engine::Engine> m_engine;
    game::LevelManager* m_level = nullptr;
};

/// Runs the race for a number of frames per iteration and reports its frame figures; false when it
/// did not start (the failure is reported already).
bool RunAndReport(benchmark::State& state, RaceRun& race, int frames) {
    if (!race.Ready()) {
        return false;
    }
    FrameFigures figures;
    for (auto _ : state) {
        race.Run(frames, figures);
    }
    ReportFrames(state, figures);
    return true;
}

void BM_RaceOfSixRunners(benchmark::State& state) {
    RaceRun race(state);
    if (!RunAndReport(state, race, 60 * 60)) {
        return;
    }
    state.counters["allocs_all_frames"] = static_cast<double>(app::AllocationCount());
    game::Player* player = race.Level().m_player();
    state.counters["player_progress"] = player ? player->m_mover()->m_splineMovement()->m_progress() : -1.0;
    state.counters["level_playing"] = race.Level().m_state() == game::LevelState::Playing ? 1.0 : 0.0;
}
BENCHMARK(BM_RaceOfSixRunners)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The race level with runnerCount runners: its player and rivals, and more rivals copied from its
/// first rival, five to a row over the rivals' lanes, a row every 1.5 m from the start, at the race's
/// rival speeds. Null when the race has no track or no rival, or already has more runners.
engine::AssetRef<engine::Prefab> CrowdedRace(const engine::AssetRef<engine::Prefab>& race, int runnerCount) {
    std::unique_ptr<engine::GameObject> root = engine::CloneDetached(*race->Root());
    engine::GameObject* track = nullptr;
    for (size_t i = 0; i < root->ChildCount() && !track; ++i) {
        if (root->ChildAt(i)->GetComponent<engine::TrackSpline>()) {
            track = root->ChildAt(i);
        }
    }
    if (!track) {
        return nullptr;
    }
    int runners = 0;
    const engine::GameObject* firstRival = nullptr;
    for (size_t i = 0; i < track->ChildCount(); ++i) {
        const engine::GameObject* child = track->ChildAt(i);
        if (child->GetComponent<game::Mover>()) {
            ++runners;
            if (!firstRival && child->GetComponent<game::AIInput>()) {
                firstRival = child;
            }
        }
    }
    if (!firstRival || runners > runnerCount) {
        return nullptr;
    }
    constexpr float kLanes[] = {-3.f, -1.5f, 1.5f, 3.f, 4.5f};
    constexpr float kSpeeds[] = {4.5f, 4.9f, 5.3f, 5.7f, 6.1f};
    constexpr int kLaneCount = static_cast<int>(std::size(kLanes));
    for (int added = 0; runners < runnerCount; ++added, ++runners) {
        std::unique_ptr<engine::GameObject> rival = engine::CloneDetached(*firstRival);
        const int lane = added % kLaneCount;
        const int row = added / kLaneCount + 1;
        auto* movement = rival->GetComponent<helpers::Spline3DMovement>();
        movement->m_horizontalPosOffset = kLanes[lane];
        movement->m_defaultSpeed = kSpeeds[(lane + row) % kLaneCount];
        rival->GetTransform().SetLocalPosition({0.f, 0.f, 1.5f * static_cast<float>(row)});
        rival->SetName("CrowdRival" + std::to_string(added));
        track->AdoptChild(std::move(rival));
    }
    auto crowded = std::make_shared<engine::Prefab>();
    crowded->SetRoot(std::move(root));
    return crowded;
}

/// The race with 6 to 100 runners for 10 s of game time: frame CPU against the runner count.
void BM_CrowdedRace(benchmark::State& state) {
    const int runnerCount = static_cast<int>(state.range(0));
    RaceRun race(state, [runnerCount](const engine::AssetRef<engine::Prefab>& prefab) {
        return CrowdedRace(prefab, runnerCount);
    });
    if (!RunAndReport(state, race, 10 * 60)) {
        return;
    }
    state.counters["runners"] = runnerCount;
    state.counters["frame_mean_us_per_runner"] = state.counters["frame_mean_us"] / runnerCount;
    // Every runner should be on its way: one stuck at the start would make the crowd cheaper.
    std::vector<game::Mover*> movers;
    engine::GameObject::FindObjectsOfType(movers);
    state.counters["runners_found"] = static_cast<double>(movers.size());
    state.counters["runners_past_10m"] =
        static_cast<double>(std::count_if(movers.begin(), movers.end(), [](game::Mover* mover) {
            return mover->m_splineMovement()->m_currentDistance > 10.f;
        }));
    state.counters["level_playing"] = race.Level().m_state() == game::LevelState::Playing ? 1.0 : 0.0;
}
BENCHMARK(BM_CrowdedRace)->Arg(6)->Arg(25)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The race for 30 s with the game's UI canvas and its HUD: for the first 15 s, every 2 s the counter
/// is handed 25 coins flying from the level label (outside the measured frame, as a win's coins are
/// an event), so it is counting or its coins are flying for most of those frames.
/// The race with a finish at its track's end, so that the course bar has a course to measure.
engine::AssetRef<engine::Prefab> RaceWithAFinish(const engine::AssetRef<engine::Prefab>& race) {
    std::unique_ptr<engine::GameObject> root = engine::CloneDetached(*race->Root());
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        const auto* track = root->ChildAt(i)->GetComponent<engine::TrackSpline>();
        if (track && !track->Nodes().empty()) {
            auto finish = engine::GameObject::CreateDetached("Finish");
            finish->GetTransform().SetLocalPosition(track->Nodes().back().position);
            finish->AddComponent<game::FinishTrigger>();
            root->AdoptChild(std::move(finish));
            auto withFinish = std::make_shared<engine::Prefab>();
            withFinish->SetRoot(std::move(root));
            return withFinish;
        }
    }
    return nullptr;
}

void BM_RaceWithTheHud(benchmark::State& state) {
    RaceRun race(state, RaceWithAFinish);
    if (!race.Ready()) {
        return;
    }
    // The race comes from the test data; the UI is the game's own.
    engine::Assets::SetRoot(HOLDRUN_CONTENT_DIR);
    auto canvasPrefab =
        testing_support::AssetOrNull(engine::Assets::Load<engine::Prefab>("ui/UICanvas.prefab.json"));
    engine::GameObject* canvas = canvasPrefab ? engine::Instantiate(*canvasPrefab) : nullptr;
    auto* ui = canvas ? canvas->GetComponent<game::GameUIManager>() : nullptr;
    if (!ui) {
        state.SkipWithError("the UI canvas did not load");
        return;
    }
    game::IGameUIManager::InitSettings settings;
    settings.privacyPolicySaveData = game::GameManager::SaveDataManager();
    ui->InitGameUI(settings);
    race.Engine().StepFrames(2, 1.0 / 60.0);
    game::HUD* hud = ui->m_hud();
    auto* coins = hud ? hud->GetGameObject().GetComponentInChildren<game::HUDCoins>(true) : nullptr;
    auto* bar = hud ? hud->GetGameObject().GetComponentInChildren<game::HUDProgressBar>(true) : nullptr;
    auto* labels = hud ? hud->GetGameObject().GetComponentInChildren<game::RivalLabels>(true) : nullptr;
    engine::Transform* from = hud ? hud->GetTransform().Find("LevelText") : nullptr;
    if (!coins || !coins->Counter() || !bar || !labels || !from) {
        state.SkipWithError("the HUD lacks its counter, bar, labels or level label");
        return;
    }
    helpers::CurrencyDisplayManager& counter = *coins->Counter();
    counter.m_flyerSpawnerData.startTransform = from;

    constexpr int kFrames = 30 * 60;
    constexpr int kWarmUp = 120;
    // Coins are added in the first half; the second half, once the last count is over, is the HUD
    // at rest while the race goes on (the bar and the labels still follow their runners).
    constexpr int kCountingFrames = kFrames / 2;
    constexpr int kRestFrom = kCountingFrames + 4 * 60;
    uint64_t restAllocations = 0;
    FrameFigures figures;
    std::vector<double> overlayMicros;
    overlayMicros.reserve(kFrames);
    figures.frameMicros.reserve(kFrames);
    engine::OverlayDrawList list;
    int64_t coinsShown = 0;
    int flyingFrames = 0;
    int countingFrames = 0;
    int labelsShown = 0;
    int64_t shownBefore = counter.CurrentValue();
    uint64_t numberChangeAllocations = 0;
    uint64_t otherAllocations = 0;
    int numberChangeFrames = 0;
    int otherFrames = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame % 120 == 0 && frame < kCountingFrames) {
                coinsShown += 25;
                counter.OnCurrencyAdded({coinsShown, 25, 0.f});
            }
            const uint64_t allocationsBefore = app::AllocationCount();
            const double start = ThreadCpuMicroseconds();
            race.Engine().Step(1.0 / 60.0);
            const double stepped = ThreadCpuMicroseconds();
            list.Clear();
            engine::UIRenderer::Instance().BuildOverlay(list, 540, 960);
            const double built = ThreadCpuMicroseconds();
            if (frame >= kWarmUp) {
                const uint64_t allocations = app::AllocationCount() - allocationsBefore;
                figures.steadyAllocations += allocations;
                figures.frameMicros.push_back(built - start);
                overlayMicros.push_back(built - stepped);
                const bool flying = counter.m_flyerSpawner->FlyersActive();
                const bool counting = !counter.TextAnimator().IsDone();
                flyingFrames += flying ? 1 : 0;
                countingFrames += counting ? 1 : 0;
                // A frame whose shown number changed makes a new label text and rasterises it.
                const bool newNumber = counter.CurrentValue() != shownBefore;
                shownBefore = counter.CurrentValue();
                (newNumber ? numberChangeAllocations : otherAllocations) += allocations;
                (newNumber ? numberChangeFrames : otherFrames) += 1;
                restAllocations += frame >= kRestFrom ? allocations : 0;
            }
        }
        labelsShown = 0;
        for (const auto& label : labels->Labels()) {
            labelsShown += label.inUse && label.object && label.object->ActiveSelf() ? 1 : 0;
        }
    }
    ReportFrames(state, figures);
    state.counters["overlay_mean_us"] =
        std::accumulate(overlayMicros.begin(), overlayMicros.end(), 0.0) / double(overlayMicros.size());
    state.counters["allocs_per_frame_new_number"] =
        numberChangeFrames ? double(numberChangeAllocations) / numberChangeFrames : 0.0;
    state.counters["allocs_per_frame_other"] = otherFrames ? double(otherAllocations) / otherFrames : 0.0;
    state.counters["frames_new_number"] = numberChangeFrames;
    state.counters["allocs_per_frame_at_rest"] = double(restAllocations) / double(kFrames - kRestFrom);
    state.counters["frames_with_flyers"] = flyingFrames;
    state.counters["frames_counting"] = countingFrames;
    state.counters["counter_value"] = double(counter.CurrentValue());
    state.counters["rival_labels_shown"] = labelsShown;
    state.counters["bar_fill"] = bar->Fill()->Image() ? bar->Fill()->Image()->FillAmount() : -1.f;
}
BENCHMARK(BM_RaceWithTheHud)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
