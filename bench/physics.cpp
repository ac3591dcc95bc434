// Physics: the peer workload (6 kinematic runners along a curved track through 60 trigger volumes,
// 200 boxes settling and sleeping beside it, 10 sweeping obstacles, a ground ray per runner per
// step; 3000 steps) with its counts, our glue's time against Bullet's, the settling steps apart, and
// heap allocations (operator new and Bullet's own allocator both counted); from a separate untimed
// run, trigger events arriving later than the exact geometry says and the time in the ground rays;
// RaycastAll in that scene.
#include "engine/physics/Physics.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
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

// The peer workload: a 20-curve track along +X, 6 kinematic runners at 8 units/s in their lanes,
// 60 trigger volumes along the track, 200 boxes at rest on a field beside it, 10 obstacles sweeping
// sideways, one ground ray per runner per step; 3000 fixed steps of 0.02 s. Runners are moved by
// writing their transforms, as the game moves runners along a track.
constexpr int kRunners = 6;
constexpr int kTriggers = 60;
constexpr int kObstacles = 10;
constexpr int kBoxColumns = 20;
constexpr int kBoxRows = 10;
constexpr int kBoxes = kBoxColumns * kBoxRows;
constexpr int kSteps = 3000;
constexpr int kSettleSteps = 150;
constexpr double kStep = 0.02;
constexpr double kRunnerSpeed = 8.0;
constexpr double kPi = 3.14159265358979323846;

// Layers of the workload and whom they meet (symmetric: A meets B when either side's mask has the other).
constexpr int kWorldLayer = 8;
constexpr int kRunnerLayer = 9;
constexpr int kBoxLayer = 10;
constexpr int kObstacleLayer = 12;
constexpr int kTriggerLayer = 13;

/// What the workload must produce (the runners' enters and exits, per runner).
constexpr std::array<int, kRunners> kExpectedEnters = {48, 64, 80, 79, 63, 47};
constexpr std::array<int, kRunners> kExpectedExits = {48, 64, 79, 78, 62, 46};

ProjectSettings PeerSettings(ContactPairsMode mode) {
    ProjectSettings settings;
    settings.contactPairsMode = mode;
    settings.gravity = {0.f, -9.8f, 0.f};
    auto meet = [&](int a, int b) {
        settings.layerCollisionMasks[static_cast<size_t>(a)] |= 1u << b;
        settings.layerCollisionMasks[static_cast<size_t>(b)] |= 1u << a;
    };
    for (int layer : {kWorldLayer, kRunnerLayer, kBoxLayer, kObstacleLayer, kTriggerLayer}) {
        for (uint32_t& mask : settings.layerCollisionMasks) {
            mask &= ~(1u << layer);
        }
        settings.layerCollisionMasks[static_cast<size_t>(layer)] = 0;
    }
    meet(kRunnerLayer, kWorldLayer);
    meet(kBoxLayer, kWorldLayer);
    meet(kBoxLayer, kBoxLayer);
    meet(kTriggerLayer, kRunnerLayer);
    return settings;
}

/// The track: cubic Bezier segments through 21 anchors, parameterised by arc length over a fine
/// polyline.
class Track {
public:
    Track() {
        constexpr int kAnchors = 21;
        constexpr int kSamplesPerSegment = 400;
        auto anchor = [](int k) {
            return glm::dvec3(15.0 * k, 0.0, 6.0 * std::sin(2.0 * kPi * k / 10.0));
        };
        auto handle = [](int k) {
            return glm::dvec3(5.0, 0.0,
                              5.0 * (6.0 * (2.0 * kPi / 10.0) / 15.0) * std::cos(2.0 * kPi * k / 10.0));
        };
        m_points.push_back(anchor(0));
        m_lengths.push_back(0.0);
        for (int k = 0; k + 1 < kAnchors; ++k) {
            const glm::dvec3 p0 = anchor(k);
            const glm::dvec3 p1 = p0 + handle(k);
            const glm::dvec3 p3 = anchor(k + 1);
            const glm::dvec3 p2 = p3 - handle(k + 1);
            for (int i = 1; i <= kSamplesPerSegment; ++i) {
                const double u = static_cast<double>(i) / kSamplesPerSegment;
                const double v = 1.0 - u;
                const glm::dvec3 p =
                    v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3;
                m_lengths.push_back(m_lengths.back() + glm::length(p - m_points.back()));
                m_points.push_back(p);
            }
        }
    }

    double Length() const { return m_lengths.back(); }

    glm::dvec3 At(double s) const {
        s = std::clamp(s, 0.0, Length());
        const auto it = std::upper_bound(m_lengths.begin(), m_lengths.end(), s);
        const size_t i = std::min(static_cast<size_t>(std::max<ptrdiff_t>(it - m_lengths.begin(), 1)),
                                  m_lengths.size() - 1);
        const double span = m_lengths[i] - m_lengths[i - 1];
        const double u = span > 0.0 ? (s - m_lengths[i - 1]) / span : 0.0;
        return glm::mix(m_points[i - 1], m_points[i], u);
    }
    glm::dvec3 Tangent(double s) const {
        return glm::normalize(At(std::min(s + 0.5, Length())) - At(std::max(s - 0.5, 0.0)));
    }
    glm::dvec3 Right(double s) const { return glm::normalize(glm::cross(Tangent(s), glm::dvec3(0, 1, 0))); }
    /// Oriented with the track: x along it, y up, z to its right.
    Quaternion Orientation(double s) const {
        const glm::dvec3 t = Tangent(s);
        return Quaternion(glm::quat_cast(glm::mat3(glm::vec3(t), glm::vec3(0, 1, 0), glm::vec3(Right(s)))));
    }
    /// The point at distance s, moved sideways by offset and up by height.
    Vector3 Point(double s, double offset, double height) const {
        return Vector3(At(s) + offset * Right(s) + glm::dvec3(0.0, height, 0.0));
    }

private:
    std::vector<glm::dvec3> m_points;
    std::vector<double> m_lengths; ///< arc length at each point
};

/// The trigger events of the run: per runner, and those with anything that is not a runner.
struct TriggerTally {
    std::array<int, kRunners> enters{};
    std::array<int, kRunners> exits{};
    int otherEvents = 0;
};

/// The step in which each runner last heard each trigger's enter and exit (0: not yet), kept only
/// on the checking pass.
struct EventSteps {
    using PerTrigger = std::array<int, kTriggers>;
    std::array<PerTrigger, kRunners> enter{};
    std::array<PerTrigger, kRunners> exit{};
    int step = 0; ///< the step being run
};

/// Counts the events a trigger volume hears from anything that is not a runner (there should be none).
class PeerTrigger : public Behaviour {
    ENGINE_COMPONENT(PeerTrigger, Behaviour)
public:
    void OnTriggerEnter(Collider& other) override { Check(other); }
    void OnTriggerExit(Collider& other) override { Check(other); }

    TriggerTally* tally = nullptr;
    int index = 0;

private:
    void Check(Collider& other);
};

/// Marks a runner and counts the trigger enters and exits it hears.
class PeerRunner : public Behaviour {
    ENGINE_COMPONENT(PeerRunner, Behaviour)
public:
    void OnTriggerEnter(Collider& other) override { Count(other, tally->enters, &EventSteps::enter); }
    void OnTriggerExit(Collider& other) override { Count(other, tally->exits, &EventSteps::exit); }

    TriggerTally* tally = nullptr;
    EventSteps* steps = nullptr; ///< set on the checking pass only
    int index = 0;

private:
    void Count(Collider& other, std::array<int, kRunners>& counts,
               std::array<EventSteps::PerTrigger, kRunners> EventSteps::*heard) {
        if (other.GetGameObject().Layer() != kTriggerLayer) {
            ++tally->otherEvents;
            return;
        }
        ++counts[static_cast<size_t>(index)];
        if (steps) {
            const int trigger = other.GetComponent<PeerTrigger>()->index;
            ((*steps).*heard)[static_cast<size_t>(index)][static_cast<size_t>(trigger)] = steps->step;
        }
    }
};

void PeerTrigger::Check(Collider& other) {
    if (!other.GetComponent<PeerRunner>()) {
        ++tally->otherEvents;
    }
}

using Clock = std::chrono::steady_clock;

GameObject* MakeBox(const char* name, int layer, const Vector3& position, const Quaternion& rotation,
                    const Vector3& size) {
    GameObject* object = GameObject::Create(name);
    object->SetLayer(layer);
    object->GetTransform().SetPositionAndRotation(position, rotation);
    object->AddComponent<BoxCollider>()->SetSize(size);
    return object;
}

/// The workload's scene, built before step 1, and its per-step script.
class PeerScene {
public:
    explicit PeerScene(ContactPairsMode mode = ContactPairsMode::DefaultContactPairs)
        : m_engine(Config(mode)) {
        m_world = &m_engine.AddSystem(std::make_unique<PhysicsWorld>());
        const Quaternion identity(1.f, 0.f, 0.f, 0.f);
        MakeBox("TrackFloor", kWorldLayer, {150.f, -0.5f, 0.f}, identity, {324.f, 1.f, 20.f});
        MakeBox("FieldGround", kWorldLayer, {20.f, -0.5f, 22.f}, identity, {32.f, 1.f, 16.f});

        for (int j = 0; j < kRunners; ++j) {
            GameObject* runner = GameObject::Create("Runner");
            runner->SetLayer(kRunnerLayer);
            runner->GetTransform().SetPosition(m_track.Point(0.0, LaneOffset(j), 0.95));
            auto* capsule = runner->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.4f);
            capsule->SetHeight(1.8f);
            runner->AddComponent<Rigidbody>()->SetIsKinematic(true);
            auto* tag = runner->AddComponent<PeerRunner>();
            tag->tally = &m_tally;
            tag->index = j;
            m_runners.push_back(runner);
        }
        const double length = m_track.Length();
        for (int k = 0; k < kTriggers; ++k) {
            const double s = (k + 0.5) * length / kTriggers;
            GameObject* volume =
                MakeBox("Trigger", kTriggerLayer, m_track.Point(s, LaneOffset(k % kRunners), 1.0),
                        m_track.Orientation(s), {2.f, 2.f, 2.f});
            volume->GetComponent<BoxCollider>()->SetIsTrigger(true);
            auto* tag = volume->AddComponent<PeerTrigger>();
            tag->tally = &m_tally;
            tag->index = k;
            m_triggers.push_back(&volume->GetTransform());
        }
        for (int i = 0; i < kBoxColumns; ++i) {
            for (int j = 0; j < kBoxRows; ++j) {
                GameObject* box =
                    MakeBox("Box", kBoxLayer,
                            {6.f + 1.5f * static_cast<float>(i), 0.5f, 16.f + 1.5f * static_cast<float>(j)},
                            identity, {1.f, 1.f, 1.f});
                auto* body = box->AddComponent<Rigidbody>();
                body->SetDrag(0.1f);
                body->SetAngularDrag(0.1f);
                m_boxes.push_back(body);
            }
        }
        for (int k = 0; k < kObstacles; ++k) {
            const double s = (k + 0.5) * length / kObstacles;
            GameObject* obstacle = MakeBox("Obstacle", kObstacleLayer, m_track.Point(s, 0.0, 1.5),
                                           m_track.Orientation(s), {1.f, 3.f, 1.f});
            obstacle->AddComponent<Rigidbody>()->SetIsKinematic(true);
            m_obstacles.push_back({obstacle, s});
        }
    }

    static EngineConfig Config(ContactPairsMode mode) {
        Debug::SetConsoleEnabled(false);
        EngineConfig config;
        config.settings = PeerSettings(mode);
        return config;
    }

    static double LaneOffset(int lane) { return -1.5 + 0.6 * lane; }

    /// Step n (from 1): obstacles, then each runner moved and its ground ray cast, then the physics step.
    void Step() { Advance<false>(); }

    /// From now on the runners' trigger hooks note in steps when each event came.
    void NoteEventSteps(EventSteps& steps) {
        m_eventSteps = &steps;
        for (GameObject* runner : m_runners) {
            runner->GetComponent<PeerRunner>()->steps = &steps;
        }
    }

    /// The same step with each ground ray timed.
    void CheckedStep() {
        if (m_eventSteps) {
            m_eventSteps->step = m_steps + 1;
        }
        Advance<true>();
    }

    int SleepingBoxes() const {
        int sleeping = 0;
        for (const Rigidbody* box : m_boxes) {
            sleeping += box->IsSleeping() ? 1 : 0;
        }
        return sleeping;
    }

    bool CountsAsExpected() const {
        return m_tally.enters == kExpectedEnters && m_tally.exits == kExpectedExits &&
               m_tally.otherEvents == 0 && m_rayHits == kRunners * m_steps;
    }

    PhysicsWorld& World() { return *m_world; }
    const TriggerTally& Tally() const { return m_tally; }
    int64_t RayHits() const { return m_rayHits; }
    int AllAsleepStep() const { return m_allAsleepStep; }
    int Steps() const { return m_steps; }
    double RayMicros() const { return m_rayMicros; }
    const std::vector<Rigidbody*>& Boxes() const { return m_boxes; }
    const std::vector<GameObject*>& Runners() const { return m_runners; }
    const std::vector<Transform*>& Triggers() const { return m_triggers; }

private:
    template <bool kTimeRays> void Advance() {
        const int n = ++m_steps;
        const double t = n * kStep;
        for (size_t k = 0; k < m_obstacles.size(); ++k) {
            const double sweep =
                2.5 * std::sin(2.0 * kPi * 0.5 * t + 2.0 * kPi * static_cast<double>(k) / kObstacles);
            m_obstacles[k].object->GetTransform().SetPosition(m_track.Point(m_obstacles[k].s, sweep, 1.5));
        }
        const double s = std::fmod(kRunnerSpeed * t, m_track.Length());
        for (int j = 0; j < kRunners; ++j) {
            // Teleported or moved, the transform is written the same way.
            Transform& transform = m_runners[static_cast<size_t>(j)]->GetTransform();
            transform.SetPosition(m_track.Point(s, LaneOffset(j), 0.95));
            RaycastHit hit;
            Clock::time_point rayStart;
            if constexpr (kTimeRays) {
                rayStart = Clock::now();
            }
            if (Physics::Raycast(transform.Position(), Vec3::kDown, hit, 1.f, LayerMask(1u << kWorldLayer))) {
                ++m_rayHits;
            }
            if constexpr (kTimeRays) {
                m_rayMicros += std::chrono::duration<double, std::micro>(Clock::now() - rayStart).count();
            }
        }
        m_world->FixedStep();
        if (m_allAsleepStep == 0 && SleepingBoxes() == kBoxes) {
            m_allAsleepStep = n;
        }
    }

    struct Obstacle {
        GameObject* object = nullptr;
        double s = 0; ///< place along the track
    };
    Engine m_engine;
    PhysicsWorld* m_world = nullptr;
    Track m_track;
    TriggerTally m_tally;
    std::vector<GameObject*> m_runners;
    std::vector<Rigidbody*> m_boxes;
    std::vector<Transform*> m_triggers;
    std::vector<Obstacle> m_obstacles;
    int m_steps = 0;
    int64_t m_rayHits = 0;
    EventSteps* m_eventSteps = nullptr;
    double m_rayMicros = 0;  ///< time inside the ground rays, on checked steps only
    int m_allAsleepStep = 0; ///< first step after which every box sleeps
};

/// Argument 0: only pairs with a dynamic body report collisions (the workload's rule); 1: every pair
/// does (the game's setting, so that kinematic runners hear kinematic obstacles).
ContactPairsMode ModeOf(const benchmark::State& state) {
    return state.range(0) == 0 ? ContactPairsMode::DefaultContactPairs
                               : ContactPairsMode::EnableAllContactPairs;
}

/// Whether a runner's capsule (radius 0.4, vertical, its whole height within the trigger's 0...2)
/// overlaps a 2x2x2 trigger box turned about y only: the distance in the ground plane from the
/// capsule's axis to the box's square.
bool Overlaps(const Vector3& runner, const Transform& trigger) {
    constexpr float kRadius = 0.4f;
    const Vector3 local = glm::inverse(trigger.Rotation()) * (runner - trigger.Position());
    const float dx = std::max(std::fabs(local.x) - 1.f, 0.f);
    const float dz = std::max(std::fabs(local.z) - 1.f, 0.f);
    return dx * dx + dz * dz <= kRadius * kRadius;
}

/// A separate, untimed run of the workload that checks after every step each runner and trigger
/// against exact geometry: an enter or exit that did not come in the step the overlap began or ended
/// is late, and its lateness is the number of steps until it came.
struct CheckedRun {
    int lateEnters = 0;
    int lateExits = 0;
    int maxLateSteps = 0;
    int neverCame = 0; ///< late events still missing after the last step
    std::array<int, kRunners> geometryEnters{}, geometryExits{}; ///< overlaps begun and ended
    double rayMicrosPerStep = 0;
    bool countsOk = false;
};

CheckedRun RunChecked(ContactPairsMode mode) {
    PeerScene scene(mode);
    EventSteps heard;
    scene.NoteEventSteps(heard);
    // Per runner and trigger: overlapping after the previous step, and the step a late enter or exit
    // has been awaited since (0: none).
    std::array<std::array<bool, kTriggers>, kRunners> inside{};
    std::array<EventSteps::PerTrigger, kRunners> awaitedEnter{}, awaitedExit{};
    CheckedRun run;
    for (int n = 1; n <= kSteps; ++n) {
        scene.CheckedStep();
        for (size_t j = 0; j < kRunners; ++j) {
            const Vector3 runner = scene.Runners()[j]->GetTransform().Position();
            for (size_t k = 0; k < kTriggers; ++k) {
                for (auto [awaited, came] : {std::pair{&awaitedEnter[j][k], heard.enter[j][k]},
                                             std::pair{&awaitedExit[j][k], heard.exit[j][k]}}) {
                    if (*awaited > 0 && came > *awaited) {
                        run.maxLateSteps = std::max(run.maxLateSteps, came - *awaited);
                        *awaited = 0;
                    }
                }
                const bool now = Overlaps(runner, *scene.Triggers()[k]);
                if (now != inside[j][k]) {
                    ++(now ? run.geometryEnters : run.geometryExits)[j];
                    if ((now ? heard.enter : heard.exit)[j][k] != n) {
                        ++(now ? run.lateEnters : run.lateExits);
                        (now ? awaitedEnter : awaitedExit)[j][k] = n;
                    }
                }
                inside[j][k] = now;
            }
        }
    }
    for (size_t j = 0; j < kRunners; ++j) {
        for (size_t k = 0; k < kTriggers; ++k) {
            run.neverCame += (awaitedEnter[j][k] > 0 ? 1 : 0) + (awaitedExit[j][k] > 0 ? 1 : 0);
        }
    }
    run.rayMicrosPerStep = scene.RayMicros() / kSteps;
    // The geometry must see the very overlaps the events report, or the check would prove nothing.
    run.countsOk = scene.CountsAsExpected() && run.geometryEnters == kExpectedEnters &&
                   run.geometryExits == kExpectedExits;
    return run;
}

/// One iteration is one whole run of 3000 steps (the scene is built outside the timed part).
void BM_PhysicsStep(benchmark::State& state) {
    double wall = 0, settle = 0, ours = 0, bullet = 0, settleOurs = 0, settleBullet = 0;
    double sync = 0, writeback = 0, dispatch = 0; // steps after the settling ones
    uint64_t allocations = 0, laterAllocations = 0, steadyAllocations = 0;
    int64_t runs = 0;
    std::optional<PeerScene> scene;
    for (auto _ : state) {
        scene.reset();
        scene.emplace(ModeOf(state));
        const uint64_t before = Allocations();
        uint64_t settledAllocations = before;
        uint64_t firstStepAllocations = 0;
        const Clock::time_point start = Clock::now();
        Clock::time_point settled = start;
        for (int n = 1; n <= kSteps; ++n) {
            scene->Step();
            const PhysicsStepStats& s = scene->World().LastStepStats();
            const double glue = s.syncMicros + s.writebackMicros + s.dispatchMicros;
            (n <= kSettleSteps ? settleOurs : ours) += glue;
            (n <= kSettleSteps ? settleBullet : bullet) += s.simulateMicros;
            if (n > kSettleSteps) {
                sync += s.syncMicros;
                writeback += s.writebackMicros;
                dispatch += s.dispatchMicros;
            }
            if (n == 1) {
                firstStepAllocations = Allocations() - before; // builds what was added before step 1
            }
            if (n == kSettleSteps) {
                settled = Clock::now();
                settledAllocations = Allocations();
            }
        }
        const Clock::time_point end = Clock::now();
        allocations += Allocations() - before;
        laterAllocations += Allocations() - before - firstStepAllocations;
        steadyAllocations += Allocations() - settledAllocations;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        settle += std::chrono::duration<double>(settled - start).count();
        ++runs;
    }
    const double r = static_cast<double>(std::max<int64_t>(runs, 1));
    constexpr double kSteady = kSteps - kSettleSteps;
    state.counters["sim_s_per_wall_s"] = kSteps * kStep * r / wall;
    state.counters["us_per_step"] = wall * 1e6 / (r * kSteps);
    state.counters["settle_us_per_step"] = settle * 1e6 / (r * kSettleSteps);
    state.counters["steady_us_per_step"] = (wall - settle) * 1e6 / (r * kSteady);
    // Ours: sync into Bullet, write-back (poses, contacts into pairs) and dispatch, against Bullet's step.
    state.counters["ours_us"] = (ours + settleOurs) / (r * kSteps);
    state.counters["bullet_us"] = (bullet + settleBullet) / (r * kSteps);
    state.counters["ours_per_bullet"] = (ours + settleOurs) / std::max(bullet + settleBullet, 1e-9);
    state.counters["steady_sync_us"] = sync / (r * kSteady);
    state.counters["steady_writeback_us"] = writeback / (r * kSteady);
    state.counters["steady_dispatch_us"] = dispatch / (r * kSteady);
    state.counters["steady_bullet_us"] = bullet / (r * kSteady);
    state.counters["settle_ours_us"] = settleOurs / (r * kSettleSteps);
    state.counters["settle_bullet_us"] = settleBullet / (r * kSettleSteps);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / (r * kSteps);
    state.counters["allocs_per_step_after_first"] =
        static_cast<double>(laterAllocations) / (r * (kSteps - 1));
    state.counters["steady_allocs_per_step"] = static_cast<double>(steadyAllocations) / (r * kSteady);
    const TriggerTally& tally = scene->Tally();
    int enters = 0, exits = 0;
    for (int j = 0; j < kRunners; ++j) {
        enters += tally.enters[static_cast<size_t>(j)];
        exits += tally.exits[static_cast<size_t>(j)];
    }
    state.counters["enters"] = enters;
    state.counters["exits"] = exits;
    state.counters["other_events"] = tally.otherEvents;
    state.counters["ray_hits"] = static_cast<double>(scene->RayHits());
    state.counters["boxes_asleep"] = scene->SleepingBoxes();
    state.counters["all_asleep_step"] = scene->AllAsleepStep();
    // Trigger event timing and ray time come from one checked run outside the timed runs.
    const CheckedRun checked = RunChecked(ModeOf(state));
    state.counters["late_enters"] = checked.lateEnters;
    state.counters["late_exits"] = checked.lateExits;
    state.counters["max_late_steps"] = checked.maxLateSteps;
    state.counters["late_never_came"] = checked.neverCame;
    state.counters["ray_us_per_step"] = checked.rayMicrosPerStep;
    state.counters["counts_ok"] = scene->CountsAsExpected() && checked.countsOk ? 1 : 0;
    if (!scene->CountsAsExpected()) {
        std::string perRunner;
        for (int j = 0; j < kRunners; ++j) {
            perRunner += " " + std::to_string(tally.enters[static_cast<size_t>(j)]) + "/" +
                         std::to_string(tally.exits[static_cast<size_t>(j)]);
        }
        state.SetLabel("counts differ (enters/exits per runner:" + perRunner + ")");
    }
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RaycastAllDownOneUnit(benchmark::State& state) {
    PeerScene scene(ContactPairsMode::EnableAllContactPairs);
    for (int n = 0; n < kSettleSteps; ++n) {
        scene.Step();
    }
    // Origins half a unit above the boxes' tops, the runners' feet and open ground, in turn.
    std::vector<Vector3> origins;
    for (Rigidbody* box : scene.Boxes()) {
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
