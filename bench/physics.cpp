// Physics: one step of a level-sized scene (6 kinematic runners crossing 60 trigger volumes, 200
// dynamic boxes resting on a ground, 10 moving kinematic obstacles) with the share spent in our own
// sync, write-back and dispatch around Bullet; RaycastAll down 1 unit in that scene; and heap
// allocations per steady step (operator new and Bullet's own allocator both counted).
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// Bullet's allocator hook (LinearMath/btAlignedAllocator.h; the engine keeps Bullet's headers to
// itself, so the one declaration needed is repeated here).
typedef void*(btAllocFunc)(size_t size);
typedef void(btFreeFunc)(void* memblock);
void btAlignedAllocSetCustom(btAllocFunc* allocFunc, btFreeFunc* freeFunc);

namespace {
/// Allocations through Bullet's own allocator; operator new is counted by the linked counter.
std::atomic<uint64_t> s_bulletAllocations{0};

void* CountedBulletAlloc(size_t size) {
    s_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) {
    std::free(p);
}

uint64_t Allocations() {
    return app::AllocationCount() + s_bulletAllocations.load(std::memory_order_relaxed);
}
} // namespace

using namespace engine;

namespace {

/// Counts the trigger hooks it hears, so that dispatch reaches real game-side code.
class TriggerCounter : public Behaviour {
    ENGINE_COMPONENT(TriggerCounter, Behaviour)
public:
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    int enters = 0;
    int exits = 0;
};

constexpr int kRunners = 6;
constexpr int kBoxes = 200;
constexpr int kTriggers = 60;
constexpr int kObstacles = 10;
constexpr float kStep = 0.02f;
constexpr float kLaneLength = 60.f;

/// The scene of the step benchmarks. Runners run back and forth along their lanes (through ten
/// trigger volumes each); obstacles bob up and down across the lanes; the boxes rest in a field
/// beside them and fall asleep, as resting bodies do in a level.
class Scene {
public:
    explicit Scene(ContactPairsMode mode = ContactPairsMode::DefaultContactPairs) : m_engine(Config(mode)) {
        m_world = &m_engine.AddSystem(std::make_unique<PhysicsWorld>());
        GameObject* ground = GameObject::Create("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});

        for (int i = 0; i < kBoxes; ++i) {
            GameObject* box = GameObject::Create("Box");
            box->GetTransform().SetPosition(
                {-15.f + 1.5f * static_cast<float>(i % 20), 0.5f, 10.f + 1.5f * static_cast<float>(i / 20)});
            box->AddComponent<BoxCollider>();
            box->AddComponent<Rigidbody>();
            m_boxes.push_back(box);
        }
        for (int i = 0; i < kRunners; ++i) {
            GameObject* runner = GameObject::Create("Runner");
            runner->GetTransform().SetPosition({-kLaneLength * 0.5f, 1.f, LaneZ(i)});
            auto* capsule = runner->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.3f);
            capsule->SetHeight(1.8f);
            runner->AddComponent<Rigidbody>()->SetIsKinematic(true);
            runner->AddComponent<TriggerCounter>();
            m_runners.push_back(runner);
        }
        for (int i = 0; i < kTriggers; ++i) {
            GameObject* volume = GameObject::Create("Trigger");
            const int lane = i % kRunners;
            const int slot = i / kRunners;
            volume->GetTransform().SetPosition({-25.f + 5.f * static_cast<float>(slot), 1.f, LaneZ(lane)});
            auto* box = volume->AddComponent<BoxCollider>();
            box->SetSize({1.5f, 3.f, 1.5f});
            box->SetIsTrigger(true);
            volume->AddComponent<TriggerCounter>();
        }
        for (int i = 0; i < kObstacles; ++i) {
            GameObject* obstacle = GameObject::Create("Obstacle");
            obstacle->GetTransform().SetPosition({-22.f + 5.f * static_cast<float>(i), 3.f, LaneZ(0)});
            obstacle->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 14.f});
            obstacle->AddComponent<Rigidbody>()->SetIsKinematic(true);
            m_obstacles.push_back(obstacle);
        }
        // Boxes settle and fall asleep; runners start running.
        for (int i = 0; i < 300; ++i) {
            Step();
        }
    }

    static EngineConfig Config(ContactPairsMode mode) {
        Debug::SetConsoleEnabled(false);
        EngineConfig config;
        config.settings.contactPairsMode = mode;
        return config;
    }

    static float LaneZ(int lane) { return -2.f - 2.f * static_cast<float>(lane); }

    /// Moves the kinematic bodies as game code would before a step, then runs one physics step.
    void Step() {
        const float t = static_cast<float>(m_steps) * kStep;
        for (size_t i = 0; i < m_runners.size(); ++i) {
            // 8 units per second, back and forth along the lane.
            const float phase = std::fmod(t * 8.f + static_cast<float>(i) * 7.f, 2.f * kLaneLength);
            const float x = phase < kLaneLength ? phase : 2.f * kLaneLength - phase;
            m_runners[i]->GetTransform().SetPosition(
                {x - kLaneLength * 0.5f, 1.f, LaneZ(static_cast<int>(i))});
        }
        for (size_t i = 0; i < m_obstacles.size(); ++i) {
            Transform& tr = m_obstacles[i]->GetTransform();
            const Vector3 p = tr.Position();
            tr.SetPosition({p.x, 2.f + 1.5f * std::sin(t * 2.f + static_cast<float>(i)), p.z});
        }
        m_world->FixedStep();
        ++m_steps;
    }

    PhysicsWorld& World() { return *m_world; }
    const std::vector<GameObject*>& Boxes() const { return m_boxes; }
    const std::vector<GameObject*>& Runners() const { return m_runners; }

private:
    Engine m_engine;
    PhysicsWorld* m_world = nullptr;
    std::vector<GameObject*> m_boxes;
    std::vector<GameObject*> m_runners;
    std::vector<GameObject*> m_obstacles;
    int64_t m_steps = 0;
};

/// Argument 0: only pairs with a dynamic body report collisions; 1: every pair does (the game's
/// setting, so that kinematic runners hear kinematic obstacles).
ContactPairsMode ModeOf(const benchmark::State& state) {
    return state.range(0) == 0 ? ContactPairsMode::DefaultContactPairs
                               : ContactPairsMode::EnableAllContactPairs;
}

void BM_PhysicsStep(benchmark::State& state) {
    Scene scene(ModeOf(state));
    double sync = 0;
    double writeback = 0;
    double dispatch = 0;
    double bullet = 0;
    int64_t events = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        scene.Step();
        const PhysicsStepStats& s = scene.World().LastStepStats();
        sync += s.syncMicros;
        writeback += s.writebackMicros;
        dispatch += s.dispatchMicros;
        bullet += s.simulateMicros;
        events += s.events;
        ++steps;
    }
    const double n = static_cast<double>(std::max<int64_t>(steps, 1));
    const PhysicsStepStats& s = scene.World().LastStepStats();
    // Microseconds per step: ours is sync + write-back (poses, contacts into pairs) + dispatch.
    state.counters["ours_us"] = (sync + writeback + dispatch) / n;
    state.counters["sync_us"] = sync / n;
    state.counters["writeback_us"] = writeback / n;
    state.counters["dispatch_us"] = dispatch / n;
    state.counters["bullet_us"] = bullet / n; // Bullet's stepSimulation
    state.counters["events_per_step"] = static_cast<double>(events) / n;
    state.counters["bodies"] = s.bodies;
    state.counters["colliders"] = s.colliders;
    state.counters["pairs"] = s.touchingPairs;
    int sleeping = 0;
    for (GameObject* box : scene.Boxes()) {
        sleeping += box->GetComponent<Rigidbody>()->IsSleeping() ? 1 : 0;
    }
    state.counters["boxes_asleep"] = sleeping;
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllDownOneUnit(benchmark::State& state) {
    Scene scene(ContactPairsMode::EnableAllContactPairs);
    // Origins half a unit above the boxes' tops, the runners' feet and open ground, in turn.
    std::vector<Vector3> origins;
    for (GameObject* box : scene.Boxes()) {
        origins.push_back(box->GetTransform().Position() + Vector3(0, 1.f, 0));
    }
    for (GameObject* runner : scene.Runners()) {
        origins.push_back(runner->GetTransform().Position() + Vector3(0.f, -0.5f, 0.f));
    }
    for (int i = 0; i < 50; ++i) {
        origins.push_back({-40.f + static_cast<float>(i), 0.5f, 40.f});
    }
    std::array<RaycastHit, 200> hits{};
    size_t next = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += Physics::RaycastAll(origins[next], Vec3::kDown, hits, 1.f, LayerMask::Everything());
        next = next + 1 == origins.size() ? 0 : next + 1;
    }
    benchmark::DoNotOptimize(found);
    state.counters["hits_per_ray"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllDownOneUnit)->Unit(benchmark::kNanosecond);

void BM_PhysicsStepAllocations(benchmark::State& state) {
    Scene scene(ModeOf(state));
    const uint64_t before = Allocations();
    int64_t steps = 0;
    for (auto _ : state) {
        scene.Step();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(std::max<int64_t>(steps, 1));
}
BENCHMARK(BM_PhysicsStepAllocations)->Arg(0)->Arg(1)->Iterations(3000);

} // namespace

int main(int argc, char** argv) {
    // Before anything touches Bullet, so that every block it allocates is counted.
    btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
