// Renderer: one frame of the smoke-test scene grown to 2000 cubes (a lit, fogged field of cubes
// casting shadows on a ground plane) drawn into a 540 × 960 window and presented, with the GPU's
// work waited for (on llvmpipe that work is CPU time of Mesa's threads). Counters: draw calls,
// instanced batches, shadow casters, heap allocations per frame (the whole process's, the GL
// driver's included). Run under xvfb-run (or with no display: SDL's offscreen driver).
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Backends.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "testing/RenderScene.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace engine;

namespace {

/// The engine with the real window and renderer and a scene of `cubes` cubes.
struct CubeField {
    std::unique_ptr<Engine> engine;
    RenderSystem* renderer = nullptr;

    CubeField(int cubes, bool shadows, bool ownColours, int samples = 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Debug::SetConsoleEnabled(false);
        EngineConfig config;
        config.settings.qualityLevels = {{"High", shadows ? 2048 : 0, 150.f, samples}};
        engine = std::make_unique<Engine>(std::move(config));
        WindowOptions window;
        window.vsync = false;
        window.antiAliasing = samples;
        if (!InstallWindowedBackends(*engine, window)) {
            return;
        }
        renderer = engine->GetSystem<RenderSystem>();
        RenderSettings::Reset();
        RenderSettings& rs = RenderSettings::Current();
        rs.ambientMode = AmbientMode::Flat;
        rs.ambientSkyColor = Color(0.25f, 0.25f, 0.3f);
        rs.fog = true;
        rs.fogMode = FogMode::Linear;
        rs.fogStartDistance = 10.f;
        rs.fogEndDistance = 200.f;
        rs.fogColor = Color(0.7f, 0.75f, 0.8f);

        testing_support::AddMainCamera({0.f, 55.f, -45.f}, {0.f, 0.f, 45.f}, Color(0.7f, 0.75f, 0.8f, 1.f));
        testing_support::AddSun({1.f, -0.6f, 0.25f}, LightShadows::Soft);
        GameObject* ground = CreatePrimitive(PrimitiveType::Plane);
        ground->GetTransform().SetPosition({0.f, 0.f, 45.f});
        ground->GetTransform().SetLocalScale({5.f, 1.f, 14.f});
        ground->GetComponent<MeshRenderer>()->GetMaterial()->SetColor(Color(0.6f, 0.6f, 0.6f));

        auto red = std::make_shared<Material>();
        red->m_color = Color(1.f, 0.f, 0.f);
        red->m_flatShading = true;
        // 25 across and 80 deep: the portrait view sees every one of them.
        const int columns = 25;
        for (int i = 0; i < cubes; ++i) {
            GameObject* cube = CreatePrimitive(PrimitiveType::Cube);
            cube->GetTransform().SetPosition(
                {float(i % columns) * 1.5f - 18.f, 0.5f, float(i / columns) * 1.5f - 15.f});
            MeshRenderer* r = cube->GetComponent<MeshRenderer>();
            r->SetSharedMaterial(red);
            if (ownColours) {
                r->GetMaterial()->SetColor(Color(1.f, float(i % 7) / 7.f, 0.f));
            }
        }
        engine->Step(); // uploads the meshes, makes the shadow map
        renderer->WaitForGpu();
    }
};

void BM_Render2000Cubes(benchmark::State& state) {
    CubeField field(2000, state.range(0) != 0, state.range(1) != 0, int(state.range(2)));
    if (!field.renderer) {
        state.SkipWithError("no window or OpenGL context (run under xvfb-run)");
        return;
    }
    const uint64_t before = app::AllocationCount();
    for (auto _ : state) {
        field.renderer->Render();
        field.renderer->WaitForGpu();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(app::AllocationCount() - before), benchmark::Counter::kAvgIterations);
    const RenderStats& stats = field.renderer->LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instanced_batches"] = stats.instancedBatches;
    state.counters["shadow_casters"] = stats.shadowCasters;
    state.counters["renderers_drawn"] = stats.renderersDrawn;
}
// (shadows, a colour of its own per cube, multisampling of the window: the project's High level has 4)
BENCHMARK(BM_Render2000Cubes)
    ->ArgNames({"shadows", "own_colours", "msaa"})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The whole frame of the engine (every step, the renderer included) for the same scene.
void BM_EngineFrame2000Cubes(benchmark::State& state) {
    CubeField field(2000, true, false);
    if (!field.renderer) {
        state.SkipWithError("no window or OpenGL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        field.engine->Step();
        field.renderer->WaitForGpu();
    }
    state.counters["draw_calls"] = field.renderer->LastFrameStats().drawCalls;
}
BENCHMARK(BM_EngineFrame2000Cubes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
