// Engine core: frame overhead per component, Instantiate of a 50-object template, and heap
// allocations per frame of the loop in steady state.
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

/// Overrides Update with nothing: the cost measured is the engine's dispatch.
class Idle : public Behaviour {
    ENGINE_COMPONENT(Idle, Behaviour)
public:
    void Update() override {}
};

// Gives each copied part a number, a string and a reference to another object of the template, so
// a copy carries more than bare objects.
class Payload : public Behaviour {
    ENGINE_COMPONENT(Payload, Behaviour)
public:
    static void Reflect(TypeBuilder<Payload>& t) {
        t.Field("m_speed", &Payload::m_speed)
            .Field("m_target", &Payload::m_target)
            .Field("m_name", &Payload::m_name);
    }
    float m_speed = 1.f;
    Ref<Transform> m_target;
    std::string m_name = "payload";
};

// The counter multiplies the component count by the iterations, divides by the elapsed time and
// inverts: a 30 us frame over 10000 components reads as 3 ns.
void BM_FrameOverheadPerComponent(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject::Create("idle")->AddComponent<Idle>();
    }
    // Steps a few frames before timing, so that the first frames of the new components stay out of
    // the figure.
    engine.StepFrames(3);
    for (auto _ : state) {
        engine.Step(1.0 / 60.0);
    }
    // Seconds per component per frame (printed with an SI prefix: "3n" is 3 ns).
    state.counters["per_component"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOverheadPerComponent)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    Engine engine;
    // Declared after the engine, so the template is destroyed before it. The pointers in `all`
    // only borrow from this tree.
    std::unique_ptr<GameObject> root = GameObject::CreateDetached("template");
    std::vector<GameObject*> all{root.get()};
    for (int i = 1; i < 50; ++i) {
        // Builds a tree with three children per parent: parts 1 to 3 hang under the root, 4 to 6
        // under part 1, and part 49 under part 16, which makes five levels.
        GameObject* parent = all[static_cast<size_t>((i - 1) / 3)];
        GameObject* child = parent->AdoptChild(GameObject::CreateDetached("part"));
        auto* payload = child->AddComponent<Payload>();
        payload->m_target = &parent->GetTransform();
        all.push_back(child);
    }
    for (auto _ : state) {
        GameObject* copy = Instantiate(*root);
        benchmark::DoNotOptimize(copy);
        // Destruction is inside the timed loop, so the figure covers a copy and its removal, and
        // copies don't pile up between iterations.
        DestroyImmediate(copy);
    }
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_EmptyLoopAllocationsPerFrame(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    Engine engine;
    for (int i = 0; i < 100; ++i) {
        GameObject::Create("idle")->AddComponent<Idle>();
    }
    engine.StepFrames(60);
    // Read after the warm-up frames, so creating the objects and growing buffers in those frames
    // is not counted.
    const uint64_t before = app::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        engine.Step(1.0 / 60.0);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(app::AllocationCount() - before) /
                                         static_cast<double>(std::max<int64_t>(frames, 1));
}
BENCHMARK(BM_EmptyLoopAllocationsPerFrame);

} // namespace

BENCHMARK_MAIN();
