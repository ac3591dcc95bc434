// Peer workload: 6 kinematic capsule runners on a curved 20-segment track through 60 box triggers,
// 200 resting boxes, 10 sweeping obstacles and one ground ray per runner per step, 3000 steps at
// 50 Hz. Reports the time per step and per ray, the trigger enters and exits, and how many of them
// arrive later than the exact geometry says (runners are moved by writing their transforms).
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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// Layer numbers, used as bit positions in the collision masks and in the ray's mask.
constexpr int kWorld = 8;
constexpr int kRunner = 9;
constexpr int kBox = 10;
constexpr int kObstacle = 11;
constexpr int kTrigger = 12;
constexpr int kRunners = 6;
constexpr int kTriggers = 60;
constexpr int kObstacles = 10;
constexpr int kSteps = 3000;
constexpr float kPi = 3.14159265358979f;
// Shared by the capsules and by Overlaps; the exact geometry matches the physics shapes only while
// both use the same radius.
constexpr float kRunnerRadius = 0.4f;

/// The track: 20 cubic Bezier segments, parameterised by arc length through a dense polyline.
class Track {
public:
    // Samples the curve once into points and running lengths, so that At can look up a distance
    // instead of solving the curve for it.
    Track() {
        // Anchors are 15 apart in x and follow a sine in z that repeats every 10 anchors, that is
        // every 150 units.
        auto anchor = [](int k) {
            return Vector3(15.f * static_cast<float>(k), 0.f,
                           6.f * std::sin(2.f * kPi * static_cast<float>(k) / 10.f));
        };
        // A third of the anchor curve's derivative by k: 15 / 3 = 5 in x, and 6 * 2 * pi / 10 / 3,
        // about 1.2566, times the cosine in z.
        auto handle = [](int k) {
            return Vector3(5.f, 0.f, 5.f * 0.251327f * std::cos(2.f * kPi * static_cast<float>(k) / 10.f));
        };
        constexpr int kSamplesPerSegment = 2000;
        m_points.push_back(anchor(0));
        m_lengths.push_back(0.f);
        for (int k = 0; k < 20; ++k) {
            const Vector3 p0 = anchor(k);
            const Vector3 p1 = anchor(k) + handle(k);
            // The end handle is subtracted here and the same handle is added at the start of the
            // next segment, so the direction is continuous across the joint.
            const Vector3 p2 = anchor(k + 1) - handle(k + 1);
            const Vector3 p3 = anchor(k + 1);
            // Starts at 1 because t = 0 is the point already stored last; adding it again would
            // make a span of zero length.
            for (int i = 1; i <= kSamplesPerSegment; ++i) {
                const float t = static_cast<float>(i) / kSamplesPerSegment;
                const float u = 1.f - t;
                const Vector3 p =
                    u * u * u * p0 + 3.f * u * u * t * p1 + 3.f * u * t * t * p2 + t * t * t * p3;
                // The length must be pushed before the point: it measures from the previous point,
                // which is still the last one in m_points.
                m_lengths.push_back(m_lengths.back() + glm::length(p - m_points.back()));
                m_points.push_back(p);
            }
        }
    }

    float Length() const { return m_lengths.back(); }

    // Finds the first stored length not below s and blends between its point and the one before.
    // With lengths 0, 0.01 and 0.02, s = 0.015 gives i = 2 and f = 0.5.
    Vector3 At(float s) const {
        s = std::clamp(s, 0.f, Length());
        const auto it = std::lower_bound(m_lengths.begin(), m_lengths.end(), s);
        // At s = 0 the search returns index 0, which has no point before it, so the index is
        // raised to 1. The clamp above keeps the search from running past the end.
        const size_t i = std::max<size_t>(1, static_cast<size_t>(it - m_lengths.begin()));
        const float span = m_lengths[i] - m_lengths[i - 1];
        const float f = span > 0.f ? (s - m_lengths[i - 1]) / span : 0.f;
        return glm::mix(m_points[i - 1], m_points[i], f);
    }
    // Direction from half a unit behind to half a unit ahead. At an end the window shrinks to one
    // side: s = 0 uses At(0.5) - At(0).
    Vector3 Tangent(float s) const {
        return glm::normalize(At(std::min(s + 0.5f, Length())) - At(std::max(s - 0.5f, 0.f)));
    }
    // The track stays in the ground plane, so its tangent is never parallel to up and the cross
    // product has a length to normalise. A tangent along +x gives +z.
    Vector3 Right(float s) const { return glm::normalize(glm::cross(Tangent(s), Vector3(0, 1, 0))); }
    // Turns local x along the track, y up and z to the right, in that order, so the three axes
    // form a right-handed rotation.
    Quaternion Frame(float s) const {
        return glm::quat_cast(glm::mat3(Tangent(s), Vector3(0, 1, 0), Right(s)));
    }

private:
    std::vector<Vector3> m_points;
    std::vector<float> m_lengths;
};

// Sideways offset of a lane: 0 gives -1.5 and 5 gives 1.5, so the six runners are centred on the
// track.
float Lane(int j) {
    return -1.5f + 0.6f * static_cast<float>(j);
}

/// Counts the trigger hooks of one runner, with the step each pair last entered and exited.
class RunnerLog : public Behaviour {
    ENGINE_COMPONENT(RunnerLog, Behaviour)
public:
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        lastEnter[static_cast<size_t>(IndexOf(other))] = *step;
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        lastExit[static_cast<size_t>(IndexOf(other))] = *step;
    }
    // Returns the list's size when the collider is not a trigger. The arrays have one slot more
    // than there are triggers to take that index, and the checks in Run never read it.
    int IndexOf(Collider& other) const {
        return static_cast<int>(std::find(triggers->begin(), triggers->end(), &other) - triggers->begin());
    }
    int enters = 0;
    int exits = 0;
    // Points at the loop counter in Run, so a hook stamps the step in progress. It and the trigger
    // list must be set before the first hook arrives.
    const int* step = nullptr;
    const std::vector<Collider*>* triggers = nullptr;
    // Zero means no event yet, since steps are counted from 1.
    std::array<int, kTriggers + 1> lastEnter{};
    std::array<int, kTriggers + 1> lastExit{};
};

/// Whether a vertical runner capsule (its axis inside the trigger's height) overlaps a trigger box
/// turned about y only: the distance in the ground plane from its axis to the box's square.
bool Overlaps(const Vector3& runner, const Vector3& centre, const Quaternion& frame) {
    const Vector3 local = glm::inverse(frame) * (runner - centre);
    // The 1 is half the triggers' size of 2 and must change with it. Local offsets of 1.3 and 1.2
    // leave 0.3 and 0.2, and 0.13 is within 0.16, so they overlap; 1.3 and 1.3 leave 0.18 and
    // don't.
    const float dx = std::max(std::fabs(local.x) - 1.f, 0.f);
    const float dz = std::max(std::fabs(local.z) - 1.f, 0.f);
    return dx * dx + dz * dz <= kRunnerRadius * kRunnerRadius;
}

struct Result {
    int enters = 0;
    int exits = 0;
    int lateEnters = 0;
    int lateExits = 0;
    // Measured for late exits that did arrive; late enters are counted but not timed.
    int maxLateSteps = 0;
    int rayHits = 0;
    int boxesAsleep = 0;
    double boxPoseSum =
        0; ///< the boxes' final poses summed: the same solid-body simulation gives the same sum
    double stepMicros = 0;
    double rayMicros = 0;
};

Result Run() {
    Debug::SetConsoleEnabled(false);
    EngineConfig config;
    // Each pair is allowed from both of its sides. The obstacle layer keeps an empty mask, and
    // runners don't list each other or the boxes.
    std::array<uint32_t, ProjectSettings::kLayerCount> masks{};
    masks[kWorld] = (1u << kRunner) | (1u << kBox);
    masks[kRunner] = (1u << kWorld) | (1u << kTrigger);
    masks[kBox] = (1u << kWorld) | (1u << kBox);
    masks[kTrigger] = 1u << kRunner;
    config.settings.layerCollisionMasks = masks;
    Engine engine(std::move(config));
    PhysicsWorld& world = engine.AddSystem(std::make_unique<PhysicsWorld>());
    // Built before the clock starts, so its 40000 samples are not part of the step time.
    const Track track;
    const float length = track.Length();

    auto staticBox = [](const Vector3& centre, const Vector3& half, int layer) {
        GameObject* go = GameObject::Create("Ground");
        go->SetLayer(layer);
        go->GetTransform().SetPosition(centre);
        // Takes half extents and doubles them, because SetSize wants the full size.
        go->AddComponent<BoxCollider>()->SetSize(2.f * half);
        return go;
    };
    // Its top is at y = 0. It spans x from -12 to 312 and z from -10 to 10, which holds the whole
    // track and its lanes.
    staticBox({150, -0.5f, 0}, {162, 0.5f, 10}, kWorld);
    // A separate floor for the resting boxes, x from 4 to 36 and z from 14 to 30, away from the
    // runners.
    staticBox({20, -0.5f, 22}, {16, 0.5f, 8}, kWorld);

    std::vector<Rigidbody*> boxes;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 10; ++j) {
            GameObject* box = GameObject::Create("Box");
            box->SetLayer(kBox);
            box->GetTransform().SetPosition(
                {6.f + 1.5f * static_cast<float>(i), 0.5f, 16.f + 1.5f * static_cast<float>(j)});
            box->AddComponent<BoxCollider>();
            boxes.push_back(box->AddComponent<Rigidbody>());
        }
    }

    std::vector<Collider*> triggerColliders;
    std::vector<Vector3> triggerCentres;
    std::vector<Quaternion> triggerFrames;
    for (int k = 0; k < kTriggers; ++k) {
        // Centres each trigger in one of 60 equal slices of the track, so the first and last stay
        // clear of the point where the runners wrap round.
        const float s = (static_cast<float>(k) + 0.5f) * length / kTriggers;
        GameObject* go = GameObject::Create("Trigger");
        go->SetLayer(kTrigger);
        // Lanes repeat every six triggers. The centre is 1 above the ground, so a box 2 high
        // stands on it and encloses the capsule's axis in height.
        const Vector3 centre = track.At(s) + Lane(k % kRunners) * track.Right(s) + Vector3(0, 1, 0);
        go->GetTransform().SetPositionAndRotation(centre, track.Frame(s));
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({2, 2, 2});
        box->SetIsTrigger(true);
        // The three lists share the index k: RunnerLog finds it from the collider, and the check
        // after each step uses it for the centre and the rotation.
        triggerColliders.push_back(box);
        triggerCentres.push_back(centre);
        triggerFrames.push_back(track.Frame(s));
    }

    std::vector<Transform*> obstacles;
    std::vector<Vector3> obstacleBases;
    std::vector<Vector3> obstacleRights;
    for (int k = 0; k < kObstacles; ++k) {
        const float s = (static_cast<float>(k) + 0.5f) * length / kObstacles;
        GameObject* go = GameObject::Create("Obstacle");
        go->SetLayer(kObstacle);
        go->GetTransform().SetPositionAndRotation(track.At(s) + Vector3(0, 1.5f, 0), track.Frame(s));
        go->AddComponent<BoxCollider>()->SetSize({1, 3, 1});
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        obstacles.push_back(&go->GetTransform());
        // Keeps the resting place, so each step sets the sweep from it and no error builds up from
        // step to step.
        obstacleBases.push_back(track.At(s) + Vector3(0, 1.5f, 0));
        obstacleRights.push_back(track.Right(s));
    }

    int step = 0;
    std::vector<RunnerLog*> logs;
    std::vector<Transform*> runners;
    for (int j = 0; j < kRunners; ++j) {
        GameObject* go = GameObject::Create("Runner");
        go->SetLayer(kRunner);
        go->GetTransform().SetPosition(track.At(0) + Lane(j) * track.Right(0) + Vector3(0, 0.95f, 0));
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetRadius(kRunnerRadius);
        capsule->SetHeight(1.8f);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* log = go->AddComponent<RunnerLog>();
        log->step = &step;
        log->triggers = &triggerColliders;
        logs.push_back(log);
        runners.push_back(&go->GetTransform());
    }

    // Whether each runner overlapped each trigger after the previous step, by exact geometry.
    std::vector<std::array<bool, kTriggers>> inside(kRunners);
    // Step in which an exit was due but did not come, or 0 when none is awaited.
    std::vector<std::array<int, kTriggers>> pendingExit(kRunners, std::array<int, kTriggers>{});
    for (auto& row : inside) {
        row.fill(false);
    }
    Result result;
    using Clock = std::chrono::steady_clock;
    double rayMicros = 0;
    const Clock::time_point start = Clock::now();
    // Advances the outer variable that the logs point to; a new one declared here would leave
    // their stamps at 0.
    for (step = 1; step <= kSteps; ++step) {
        const float t = static_cast<float>(step) / 50.f;
        for (int k = 0; k < kObstacles; ++k) {
            // A sweep of 2.5 to either side every 2 seconds, or 100 steps, with each obstacle a
            // tenth of a cycle after the last. Obstacle 0 is at its full 2.5 in step 25.
            const float sweep =
                2.5f * std::sin(2.f * kPi * 0.5f * t + 2.f * kPi * static_cast<float>(k) / 10.f);
            obstacles[static_cast<size_t>(k)]->SetPosition(obstacleBases[static_cast<size_t>(k)] +
                                                           sweep * obstacleRights[static_cast<size_t>(k)]);
        }
        // 0.16 per step is 8 units per second at 50 Hz. The run covers 480 units, more than one
        // length of the track, so the runners jump back to the start once.
        const float s = std::fmod(0.16f * static_cast<float>(step), length);
        for (int j = 0; j < kRunners; ++j) {
            const Vector3 target = track.At(s) + Lane(j) * track.Right(s) + Vector3(0, 0.95f, 0);
            runners[static_cast<size_t>(j)]->SetPosition(target);
            const Clock::time_point rayStart = Clock::now();
            RaycastHit hit;
            // Starts 0.95 above the ground and reaches 1, so it just passes the surface. The mask
            // admits the ground layer alone, which keeps the runner's own capsule and the triggers
            // out.
            if (Physics::Raycast(target, Vec3::kDown, hit, 1.f, LayerMask(1u << kWorld))) {
                ++result.rayHits;
            }
            rayMicros += std::chrono::duration<double, std::micro>(Clock::now() - rayStart).count();
        }
        // Must follow the transform writes and precede the check below, which expects this step's
        // hooks to have been stamped already.
        world.FixedStep();
        for (int j = 0; j < kRunners; ++j) {
            const RunnerLog& log = *logs[static_cast<size_t>(j)];
            const Vector3 p = runners[static_cast<size_t>(j)]->Position();
            for (int k = 0; k < kTriggers; ++k) {
                const bool now = Overlaps(p, triggerCentres[static_cast<size_t>(k)],
                                          triggerFrames[static_cast<size_t>(k)]);
                bool& was = inside[static_cast<size_t>(j)][static_cast<size_t>(k)];
                int& pending = pendingExit[static_cast<size_t>(j)][static_cast<size_t>(k)];
                // An exit due in step 100 that is stamped in step 101 is 1 step late. One that
                // never arrives stays pending and does not reach the maximum.
                if (pending > 0 && log.lastExit[static_cast<size_t>(k)] == step) {
                    result.maxLateSteps = std::max(result.maxLateSteps, step - pending);
                    pending = 0;
                }
                if (now != was) {
                    // The event must come in this step; a late exit is timed until it arrives.
                    const std::array<int, kTriggers + 1>& events = now ? log.lastEnter : log.lastExit;
                    // Only a stamp equal to this step passes, so an event that never comes is
                    // counted as late too.
                    if (events[static_cast<size_t>(k)] != step) {
                        ++(now ? result.lateEnters : result.lateExits);
                        if (!now) {
                            pending = step;
                        }
                    }
                }
                was = now;
            }
        }
    }
    // Covers the whole loop: moving objects, rays, physics and the geometry check. The ray time is
    // therefore a part of the step time, not an addition to it.
    const double total = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    for (int j = 0; j < kRunners; ++j) {
        result.enters += logs[static_cast<size_t>(j)]->enters;
        result.exits += logs[static_cast<size_t>(j)]->exits;
    }
    for (Rigidbody* rb : boxes) {
        result.boxesAsleep += rb->IsSleeping() ? 1 : 0;
        const Vector3 p = rb->GetTransform().Position();
        const Quaternion q = rb->GetTransform().Rotation();
        result.boxPoseSum += static_cast<double>(p.x + p.y + p.z) + static_cast<double>(q.x + q.y + q.z);
    }
    result.stepMicros = total / kSteps;
    // Time of all six rays of a step, including the clock reads around them; divide by six for one
    // ray.
    result.rayMicros = rayMicros / kSteps;
    return result;
}

void BM_PeerWorkload(benchmark::State& state) {
    Result r;
    for (auto _ : state) {
        // Builds a new engine and scene each time and keeps the last result. Setup counts in the
        // benchmark's own time but not in us_per_step.
        r = Run();
    }
    state.counters["us_per_step"] = r.stepMicros;
    state.counters["ray_us_per_step"] = r.rayMicros;
    state.counters["enters"] = r.enters;
    state.counters["exits"] = r.exits;
    state.counters["late_enters"] = r.lateEnters;
    state.counters["late_exits"] = r.lateExits;
    state.counters["max_late_steps"] = r.maxLateSteps;
    state.counters["ray_hits"] = r.rayHits;
    state.counters["boxes_asleep"] = r.boxesAsleep;
    char label[64];
    // Seventeen significant digits identify a double exactly, so two runs can be compared by their
    // labels.
    std::snprintf(label, sizeof(label), "box pose sum %.17g", r.boxPoseSum);
    state.SetLabel(label);
}
BENCHMARK(BM_PeerWorkload)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
