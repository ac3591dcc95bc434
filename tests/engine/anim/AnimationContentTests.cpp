// Clips and controllers as content: loaded from JSON files, played by an animator in a template, and
// broken references reported without stopping the rest of the controller.
#include "testing/AssetOrNull.h"
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animator.h"
#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using testing_support::EngineFixture;

namespace {

// Writes JSON clips, controllers and templates to a scratch folder, loads them through Assets and
// checks what an Animator built from them does. SetUp makes that folder the asset root after
// adding the animation system and registering the animation types, so a test first calls Write for
// the files it needs and then loads the topmost one, whose references name the others by path.
// Problems surface in two places: a bad enum value is in Assets::TakeErrors after the load, while
// a name that leads nowhere inside a controller is logged once an animator uses it.
class AnimationContentTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().AddSystem(std::make_unique<AnimationSystem>());
        // The JSON names its types as strings such as "AnimationClip", so they are registered
        // before a test loads anything.
        RegisterAnimationTypes();
        Assets::SetRoot(m_dir.string());
        // Taking the errors also empties the list, so a later TakeErrors reports what the test
        // itself loaded.
        Assets::TakeErrors();
    }
    void TearDown() override {
        // Assets and Time are reached through static calls, so cached assets or a time scale of 0
        // could otherwise carry over into the next test.
        Assets::ClearCache();
        Time::SetTimeScale(1.f);
        EngineFixture::TearDown();
    }
    void Write(const std::string& path, const std::string& text) {
        const auto full = m_dir / path;
        // An ofstream creates a file but no folders, so "anim/Walk.asset.json" needs "anim" to
        // exist first.
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a following Load reads it.
        std::ofstream(full) << text;
    }

    testing_support::ScratchDir m_dir{"holdrun-anim"};
};

// Both tangents equal the slope between the keys, (60 - 0) / 1 = 60, which makes the curve a
// straight line: half a pass gives 30 degrees.
const char* kWalk = R"({"kind": "asset", "type": "AnimationClip", "m_length": 1, "m_loop": true,
  "m_curves": [{"path": "Body/LegL", "property": "localEulerAngles.x",
                "curve": {"keys": [{"time": 0, "value": 0, "outTangent": 60}, {"time": 1, "value": 60, "inTangent": 60}]}}]})";

// A straight line again, with slope (1 - 0) / 0.5 = 2, so the height after 0.25 s is 0.5.
const char* kJump = R"({"kind": "asset", "type": "AnimationClip", "m_length": 0.5,
  "m_curves": [{"path": "Body/LegL", "property": "localPosition.y",
                "curve": {"keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 0.5, "value": 1, "inTangent": 2}]}}]})";

// Parameter "speed" scales Walking and defaults to 1; "anim_state" has no default here and starts
// at 0, which already satisfies the rule for Walking. The jump has a duration of 0, so it cuts in
// without a blend.
const char* kController = R"({"kind": "asset", "type": "AnimatorController",
  "m_parameters": [{"name": "anim_state", "type": "Int"}, {"name": "speed", "type": "Float", "defaultFloat": 1}],
  "m_layers": [{"name": "Base Layer", "defaultState": "Walking",
    "states": [{"name": "Walking", "clip": "anim/Walk.asset.json", "speedParameterActive": true, "speedParameter": "speed"},
               {"name": "Jumping", "clip": "anim/Jump.asset.json"}],
    "anyStateTransitions": [
      {"destinationState": "Jumping", "conditions": [{"mode": "Equals", "parameter": "anim_state", "threshold": 2}], "duration": 0},
      {"destinationState": "Walking", "conditions": [{"mode": "Equals", "parameter": "anim_state", "threshold": 0}], "duration": 0.1}]}]})";

// The clips' path "Body/LegL" is relative to the object that holds the Animator, so the child
// names here must match it.
const char* kRunner = R"({"kind": "prefab", "root": {"name": "Runner",
  "components": [{"type": "Animator", "m_controller": "anim/Runner.asset.json", "m_updateMode": "UnscaledTime"}],
  "children": [{"name": "Body", "children": [{"name": "LegL"}]}]}})";

TEST_F(AnimationContentTest, ATemplatesAnimatorPlaysItsControllerAndClipsFromContent) {
    Write("anim/Walk.asset.json", kWalk);
    Write("anim/Jump.asset.json", kJump);
    Write("anim/Runner.asset.json", kController);
    Write("Runner.prefab.json", kRunner);
    auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("Runner.prefab.json"));
    ASSERT_TRUE(prefab && prefab->Root());
    EXPECT_TRUE(Assets::TakeErrors().empty());

    GameObject* runner = Instantiate(*prefab);
    auto* animator = runner->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->m_controller);
    EXPECT_EQ(animator->m_updateMode, AnimatorUpdateMode::UnscaledTime);
    Transform* leg = runner->GetTransform().Find("Body/LegL");

    Time::SetTimeScale(0.f); // unscaled, as its template asks
    // At half speed 60 frames (1 s) cover half of the 1 s walk: normalised time 0.5, and 60 * 0.5
    // = 30 degrees on the leg.
    animator->SetFloat("speed", 0.5f);
    Frames(60);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    EXPECT_NEAR(leg->LocalEulerAngles().x, 30.f, 0.05f);

    animator->SetInteger("anim_state", 2);
    Frames(16); // 0.25 s into the jump after the frame that switched
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Jumping"));
    EXPECT_NEAR(leg->LocalPosition().y, 0.5f, 1e-3f);
    // An empty search text matches any message, so this asserts that no warning at all was logged.
    EXPECT_FALSE(m_log.Contains(LogLevel::Warning, ""));
}

TEST_F(AnimationContentTest, BrokenReferencesAreReportedOnceAndDisableOnlyWhatTheyTouch) {
    // Five faults are planted: the default state "Nope", the speed parameter "pace", the
    // destination "Jmp", the undeclared parameter "jump", and an If test on the Int "level". The
    // last transition of A is sound.
    Write("anim/Broken.asset.json", R"({"kind": "asset", "type": "AnimatorController",
      "m_parameters": [{"name": "go", "type": "Trigger"}, {"name": "level", "type": "Int"}],
      "m_layers": [{"name": "Base Layer", "defaultState": "Nope",
        "states": [{"name": "A", "speedParameterActive": true, "speedParameter": "pace", "transitions": [
                      {"destinationState": "Jmp", "conditions": [{"mode": "If", "parameter": "go"}]},
                      {"destinationState": "B", "conditions": [{"mode": "If", "parameter": "jump"}]},
                      {"destinationState": "B", "conditions": [{"mode": "If", "parameter": "level"}]},
                      {"destinationState": "B", "conditions": [{"mode": "If", "parameter": "go"}]}]},
                   {"name": "B"}]}]})");
    // The bad type stands on the second line of the text, which is the line number the error must
    // carry.
    Write("anim/BadEnum.asset.json", R"({"kind": "asset", "type": "AnimatorController",
      "m_parameters": [{"name": "go", "type": "Sometimes"}]})");
    auto controller =
        testing_support::AssetOrNull(Assets::Load<AnimatorController>("anim/Broken.asset.json"));
    ASSERT_TRUE(controller);
    EXPECT_TRUE(Assets::TakeErrors().empty()); // well-formed JSON: the references are checked on compile

    // Two animators share one controller, so a report made per animator would show up as ten
    // warnings instead of five.
    Animator* animators[2];
    for (Animator*& a : animators) {
        a = GameObject::Create("Runner")->AddComponent<Animator>();
        a->m_controller = controller;
        a->SetTrigger("go");
    }
    Frames(1);
    EXPECT_EQ(controller->GetCompiled()->problems.size(), 5u);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "AnimatorController 'anim/Broken.asset.json'"), 5);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "'Jmp', which is not a state"), 1);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "parameter 'jump', which is not declared"), 1);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "cannot test the int parameter 'level'"), 1);
    for (Animator* a : animators) {
        // B is found as the next state, not the current one: the transition gives no duration, so
        // its default blend is still running after one frame. It also shows that the unknown
        // default state fell back to A, the first in the list.
        EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B")); // the one sound transition fired
    }

    static_cast<void>(Assets::Load<AnimatorController>("anim/BadEnum.asset.json")); // problems read below
    const std::vector<ContentError> errors = Assets::TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_NE(errors[0].message.find("must be one of Float, Int, Bool, Trigger"), std::string::npos)
        << errors[0].ToString();
}

} // namespace
