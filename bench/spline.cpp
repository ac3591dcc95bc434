// Track splines: a sample at a distance on a 20-curve track (a lookup in each curve's arc-length
// table), the projection of a point onto that track (the nearest sample over every curve), and a
// sample on a track whose object moves every frame (curves rebuilt) with its heap allocations.
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/spline/TrackSpline.h"
#include "helpers/Spline3DFunctions.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace engine;

namespace {

/// A winding, climbing track of 20 curves, each about 12 units long.
std::vector<SplineNode> TwentyCurveNodes() {
    std::vector<SplineNode> nodes;
    for (int i = 0; i <= 20; ++i) {
        SplineNode n;
        const float a = static_cast<float>(i) * 0.6f;
        n.position = {8.f * std::sin(a), 0.5f * static_cast<float>(i), 10.f * static_cast<float>(i)};
        n.tangent = {4.8f * std::cos(a), 0.2f, 4.f};
        n.roll = 5.f * std::sin(a);
        nodes.push_back(n);
    }
    return nodes;
}

struct TrackScene {
    TrackScene() {
        Debug::SetConsoleEnabled(false);
        track = GameObject::Create("track")->AddComponent<TrackSpline>();
        track->SetNodes(TwentyCurveNodes());
        length = track->Length();
    }
    Engine engine;
    TrackSpline* track = nullptr;
    float length = 0.f;
};

void BM_TrackSplineSampleAtDistance(benchmark::State& state) {
    TrackScene scene;
    // A stride that is not a divisor of the length visits every curve and table cell.
    const float stride = scene.length * 0.0137f;
    float d = 0.f;
    for (auto _ : state) {
        const SplineSample s = scene.track->GetSampleAtDistance(d);
        benchmark::DoNotOptimize(s);
        d += stride;
        if (d > scene.length) {
            d -= scene.length;
        }
    }
    state.counters["curves"] = static_cast<double>(scene.track->Curves().size());
    state.counters["length"] = scene.length;
}
BENCHMARK(BM_TrackSplineSampleAtDistance);

void BM_TrackSplineProjection(benchmark::State& state) {
    TrackScene scene;
    // Points beside the track, up to 3 units off it, spread over its whole length.
    std::vector<Vector3> points;
    for (int i = 0; i < 64; ++i) {
        const SplineSample s =
            scene.track->GetSampleAtDistance(scene.length * (static_cast<float>(i) + 0.5f) / 64.f);
        points.push_back(s.location + Vector3(3.f * std::sin(static_cast<float>(i)), 1.f, 0.f));
    }
    size_t next = 0;
    for (auto _ : state) {
        float distance = 0.f;
        const SplineSample s =
            helpers::Spline3DFunctions::GetProjectionSample(*scene.track, points[next], distance);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(distance);
        next = (next + 1) % points.size();
    }
}
BENCHMARK(BM_TrackSplineProjection)->Unit(benchmark::kMicrosecond);

/// A track carried by a moving object: every sample after a move rebuilds its 20 curves.
void BM_MovingTrackSample(benchmark::State& state) {
    TrackScene scene;
    float x = 0.f;
    for (int i = 0; i < 3; ++i) { // the first rebuilds size the buffers
        scene.track->GetTransform().SetPosition({x += 0.01f, 0.f, 0.f});
        benchmark::DoNotOptimize(scene.track->GetSampleAtDistance(10.f));
    }
    const uint64_t before = app::AllocationCount();
    int64_t samples = 0;
    for (auto _ : state) {
        scene.track->GetTransform().SetPosition({x += 0.01f, 0.f, 0.f});
        benchmark::DoNotOptimize(scene.track->GetSampleAtDistance(10.f));
        ++samples;
    }
    state.counters["allocs_per_move"] = static_cast<double>(app::AllocationCount() - before) /
                                        static_cast<double>(std::max<int64_t>(samples, 1));
}
BENCHMARK(BM_MovingTrackSample)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
