// Animation state machines: six runners playing a runner controller (the eleven "anim_state"
// states reached from any state, "speed" scaling the walk) on an eleven-limb rig, their parameters
// written every frame as the runner component writes them. Reports the animators' own cost per frame
// (all six) and the heap allocations per frame of the whole loop in steady state; the same for the
// runner controller of the test fixtures (tests/data/anim) on its three-limb model.
#include "engine/EngineTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/content/Assets.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "testing/AssetOrNull.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace engine;

namespace {

/// Limb paths below the model, as a runner template lays them out.
const char* const kLimbs[] = {"Hips",
                              "Hips/Spine",
                              "Hips/Spine/Head",
                              "Hips/Spine/ArmL",
                              "Hips/Spine/ArmL/ForearmL",
                              "Hips/Spine/ArmR",
                              "Hips/Spine/ArmR/ForearmR",
                              "Hips/LegL",
                              "Hips/LegL/ShinL",
                              "Hips/LegR",
                              "Hips/LegR/ShinR"};

/// A swing of amplitude degrees about x with five keys over the clip, phase in passes.
AnimationCurve Swing(float length, float amplitude, float phase) {
    AnimationCurve c;
    for (int k = 0; k <= 4; ++k) {
        const float t = length * static_cast<float>(k) / 4.f;
        const float angle = 6.2831853f * (static_cast<float>(k) / 4.f + phase);
        c.AddKey({t, amplitude * std::sin(angle), amplitude * 6.2831853f / length * std::cos(angle),
                  amplitude * 6.2831853f / length * std::cos(angle)});
    }
    return c;
}

/// A clip that swings every limb and bobs the hips: 12 curves of 5 keys.
AssetRef<AnimationClip> LimbClip(float length, bool loop, float amplitude) {
    auto clip = std::make_shared<AnimationClip>();
    clip->m_length = length;
    clip->m_loop = loop;
    for (size_t i = 0; i < std::size(kLimbs); ++i) {
        ClipCurve curve;
        curve.path = kLimbs[i];
        curve.property = "localEulerAngles.x";
        curve.curve = Swing(length, amplitude, (i % 2) ? 0.5f : 0.f);
        clip->m_curves.push_back(std::move(curve));
    }
    ClipCurve bob;
    bob.path = "Hips";
    bob.property = "localPosition.y";
    bob.curve = Swing(length, 0.05f, 0.25f);
    clip->m_curves.push_back(std::move(bob));
    return clip;
}

/// The eleven states of the runner's "anim_state" values, each reached from any state when the int
/// equals its value, with a 0.15 s blend; the walk plays at "speed".
AssetRef<AnimatorController> RunnerController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->m_parameters.push_back({"anim_state", AnimatorControllerParameterType::Int, 0.f, 0, false});
    controller->m_parameters.push_back({"speed", AnimatorControllerParameterType::Float, 0.f, 0, false});
    AnimatorControllerLayer layer;
    layer.defaultState = "Walking";
    const std::pair<const char*, int> states[] = {{"JumpToHang", -4},   {"Detaching", -3}, {"Dancing", -2},
                                                  {"Rolling", -1},      {"Walking", 0},    {"Hanging", 1},
                                                  {"Shimmy", 2},        {"Sliding", 3},    {"Sprinting", 4},
                                                  {"WalkAndCrouch", 5}, {"Jumping", 6}};
    for (const auto& [name, value] : states) {
        AnimatorState state;
        state.name = name;
        const bool loop = value >= 0 && value != 6;
        state.clip = LimbClip(loop ? 0.8f : 0.5f, loop, 20.f + 2.f * static_cast<float>(value));
        if (value == 0) {
            state.speedParameterActive = true;
            state.speedParameter = "speed";
        }
        layer.states.push_back(std::move(state));
        AnimatorStateTransition to;
        to.destinationState = name;
        to.conditions.push_back({AnimatorConditionMode::Equals, "anim_state", static_cast<float>(value)});
        to.duration = 0.15f;
        layer.anyStateTransitions.push_back(std::move(to));
    }
    controller->m_layers.push_back(std::move(layer));
    return controller;
}

/// The runner controller of the test fixtures, or null when it cannot be loaded.
AssetRef<AnimatorController> FixtureRunnerController() {
    static const bool registered = (RegisterEngineTypes(), true);
    (void)registered;
    Assets::SetRoot(HOLDRUN_TEST_DATA_DIR);
    return testing_support::AssetOrNull(Assets::Load<AnimatorController>("anim/Runner.asset.json"));
}

/// The fixture runner's model: the limbs its clips animate.
const char* const kFixtureLimbs[] = {"Torso", "Head", "LegL", "LegR"};

struct RunnerScene {
    /// fixtureRig: the fixture runner's limbs; otherwise the eleven-limb rig.
    RunnerScene(int runners, AssetRef<AnimatorController> controller, bool fixtureRig) {
        Debug::SetConsoleEnabled(false);
        engine.AddSystem(std::make_unique<AnimationSystem>());
        for (int r = 0; r < runners; ++r) {
            GameObject* model = GameObject::Create("Model" + std::to_string(r));
            for (const char* path : fixtureRig ? std::span<const char* const>(kFixtureLimbs)
                                               : std::span<const char* const>(kLimbs)) {
                const std::string p = path;
                const size_t slash = p.rfind('/');
                Transform* parent = slash == std::string::npos
                                        ? &model->GetTransform()
                                        : model->GetTransform().Find(p.substr(0, slash));
                GameObject::Create(slash == std::string::npos ? p : p.substr(slash + 1), parent);
            }
            Animator* animator = model->AddComponent<Animator>();
            animator->m_controller = controller;
            animators.push_back(animator);
        }
        engine.StepFrames(3);
    }
    /// What the runner component writes after all per-frame updates: the state switches every
    /// 40 frames (walk, jump, hang, walk, slide...), the speed follows smoothly.
    void WriteParameters() {
        static const int32_t kAnimState = Animator::StringToHash("anim_state");
        static const int32_t kSpeed = Animator::StringToHash("speed");
        static const int kCycle[] = {0, 6, 1, 2, 0, 3, 0, -4, 1, -3, 0, 4};
        for (size_t i = 0; i < animators.size(); ++i) {
            const int64_t step = (frame + static_cast<int64_t>(i) * 7) / 40;
            animators[i]->SetInteger(kAnimState, kCycle[step % static_cast<int64_t>(std::size(kCycle))]);
            animators[i]->SetFloat(kSpeed, 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.02f));
        }
        ++frame;
    }

    Engine engine;
    std::vector<Animator*> animators;
    int64_t frame = 0;
};

/// The animators' own work per frame: six state machines advanced and their poses written.
void BM_AnimatorSixRunnersPerFrame(benchmark::State& state) {
    RunnerScene scene(6, RunnerController(), false);
    for (auto _ : state) {
        scene.WriteParameters();
        for (Animator* animator : scene.animators) {
            animator->Advance(1.f / 60.f);
        }
    }
    state.counters["runners"] = static_cast<double>(scene.animators.size());
}
BENCHMARK(BM_AnimatorSixRunnersPerFrame)->Unit(benchmark::kMicrosecond);

/// Whole headless frames with the six runners (the engine's loop plus the animation step), and the
/// heap allocations per frame once every state has been visited.
void FrameWithSixAnimatedRunners(benchmark::State& state, RunnerScene& scene) {
    for (int i = 0; i < 600; ++i) { // every state and blend at least once
        scene.WriteParameters();
        scene.engine.Step();
    }
    const uint64_t before = app::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.WriteParameters();
        scene.engine.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(app::AllocationCount() - before) /
                                         static_cast<double>(std::max<int64_t>(frames, 1));
}

void BM_FrameWithSixAnimatedRunners(benchmark::State& state) {
    RunnerScene scene(6, RunnerController(), false);
    FrameWithSixAnimatedRunners(state, scene);
}
BENCHMARK(BM_FrameWithSixAnimatedRunners)->Unit(benchmark::kMicrosecond);

void BM_FrameWithSixFixtureRunners(benchmark::State& state) {
    const AssetRef<AnimatorController> controller = FixtureRunnerController();
    if (!controller) {
        state.SkipWithError("tests/data/anim/Runner.asset.json could not be loaded");
        return;
    }
    RunnerScene scene(6, controller, true);
    FrameWithSixAnimatedRunners(state, scene);
}
BENCHMARK(BM_FrameWithSixFixtureRunners)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
