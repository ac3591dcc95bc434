// Animation state machines on a headless engine: clips driving child transforms and component fields,
// transitions (conditions, exit time, any state, triggers, blends), state queries, speeds, layers,
// and the animator's time sources and enabled flag.
#include "EngineFixture.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using testing_support::EngineFixture;

namespace {

/// A component with fields a clip can drive (as a UI graphic's colour).
class Fader : public Behaviour {
    ENGINE_COMPONENT(Fader, Behaviour)
public:
    // Curves find these fields by the names given here; a suffix such as ".g" in "m_color.g" then
    // picks one channel of the colour.
    static void Reflect(TypeBuilder<Fader>& t) {
        t.Field("m_alpha", &Fader::m_alpha).Field("m_color", &Fader::m_color);
    }
    float m_alpha = 1.f;
    // White starts the channels at 1, so a channel that no curve drives can be told from one that
    // is fading to 0.
    Color m_color = Color::White();
};

// An empty component leaves the curve on the Transform's own properties, such as
// "localPosition.x"; a name such as "Fader" sends it to that component on the object at the path.
ClipCurve Curve(std::string path, std::string property, AnimationCurve curve, std::string component = {}) {
    ClipCurve c;
    c.path = std::move(path);
    c.property = std::move(property);
    c.component = std::move(component);
    c.curve = std::move(curve);
    return c;
}

// The length is set apart from the curves' keys, so a clip without curves still takes time and can
// be used to test timing alone.
AssetRef<AnimationClip> Clip(float length, bool loop, std::vector<ClipCurve> curves = {}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->m_length = length;
    clip->m_loop = loop;
    clip->m_curves = std::move(curves);
    return clip;
}

/// A clip holding the leg's local x at one value.
AssetRef<AnimationClip> LegXClip(float x, float length = 1.f, bool loop = true) {
    // The value is the same at any time in the pass, so the leg's x shows which state is posing
    // it, and in a blend with what weight.
    return Clip(length, loop,
                {Curve("Body/LegL", "localPosition.x", AnimationCurve::Constant(0, length, x))});
}

// Without a clip the state poses nothing, but its time still runs, at 1 s a pass.
AnimatorState State(std::string name, AssetRef<AnimationClip> clip = nullptr,
                    std::vector<AnimatorStateTransition> transitions = {}) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.transitions = std::move(transitions);
    return s;
}

// The default duration of 0 switches state within one Advance; a test that wants a blend has to
// pass a duration.
AnimatorStateTransition To(std::string destination, std::vector<AnimatorCondition> conditions = {},
                           float duration = 0.f) {
    AnimatorStateTransition t;
    t.destinationState = std::move(destination);
    t.conditions = std::move(conditions);
    t.duration = duration;
    return t;
}

AnimatorControllerParameter Param(std::string name, AnimatorControllerParameterType type) {
    AnimatorControllerParameter p;
    p.name = std::move(name);
    p.type = type;
    return p;
}

// Builds a single layer and names no default state, so the machine starts in the first state of
// the list: their order matters. The layer keeps its default name, "Base Layer".
AssetRef<AnimatorController> Controller(std::vector<AnimatorControllerParameter> params,
                                        std::vector<AnimatorState> states,
                                        std::vector<AnimatorStateTransition> anyState = {}) {
    auto c = std::make_shared<AnimatorController>();
    c->m_parameters = std::move(params);
    AnimatorControllerLayer layer;
    layer.states = std::move(states);
    layer.anyStateTransitions = std::move(anyState);
    c->m_layers.push_back(std::move(layer));
    return c;
}

using T = AnimatorControllerParameterType;
using M = AnimatorConditionMode;

// Time moves in two ways here: Advance steps one animator directly by a chosen number of seconds,
// while Frames runs the whole engine at 1/60 s a frame and so also covers the system, the time
// scale and the enabled flag.
class AnimatorTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The engine takes ownership of the system; the pointer kept is for reading AnimatorCount
        // and is not to be deleted.
        m_system = &Engine().AddSystem(std::make_unique<AnimationSystem>());
        // Registration is what lets a curve reach Fader's fields by name, so it comes before any
        // animator runs.
        TypeRegistry::Register<Fader>();
    }
    void TearDown() override {
        Time::SetTimeScale(1.f);
        EngineFixture::TearDown();
    }

    /// Runner ─ Body ─ LegL, with the animator on Runner (added after the children exist).
    struct Rig {
        GameObject* root;
        Transform* body;
        Transform* leg;
        Animator* animator;
    };
    Rig MakeRig(AssetRef<AnimatorController> controller, std::string name = "Runner") {
        Rig rig{};
        rig.root = GameObject::Create(std::move(name));
        rig.body = &GameObject::Create("Body", &rig.root->GetTransform())->GetTransform();
        rig.leg = &GameObject::Create("LegL", rig.body)->GetTransform();
        rig.animator = rig.root->AddComponent<Animator>();
        // The controller is set after the animator has been added, which works because it is
        // looked up on first use. A test can therefore still add components or move the leg after
        // MakeRig, as long as it does so before the first step or query.
        rig.animator->m_controller = std::move(controller);
        return rig;
    }
    static bool InState(const Animator& a, std::string_view name) {
        // Asks layer 0 for its current state. During a blend that is still the state being left;
        // the one being entered is the next state.
        return a.GetCurrentAnimatorStateInfo(0).IsName(name);
    }

    AnimationSystem* m_system = nullptr;
};

TEST_F(AnimatorTest, AClipDrivesChildTransformsAndComponentFieldsFoundByPath) {
    // The first five curves are sound and run over 1 s. The last three each break in a different
    // place: a child that does not exist, a misspelled property, and a channel the colour does not
    // have.
    auto clip = Clip(1.f, false,
                     {Curve("Body/LegL", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1)),
                      Curve("Body/LegL", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 1, 90)),
                      Curve("Body", "localScale.x", AnimationCurve::Linear(0, 1, 1, 2)),
                      Curve("Body", "m_alpha", AnimationCurve::Linear(0, 1, 1, 0), "Fader"),
                      Curve("Body", "m_color.g", AnimationCurve::Linear(0, 1, 1, 0), "Fader"),
                      Curve("Body/Missing", "localPosition.x", AnimationCurve::Constant(0, 1, 9)),
                      Curve("Body", "localPostion.x", AnimationCurve::Constant(0, 1, 9)),
                      Curve("Body", "m_color.q", AnimationCurve::Constant(0, 1, 9), "Fader")});
    Rig rig = MakeRig(Controller({}, {State("Pose", clip)}));
    auto* fader = rig.body->GetGameObject().AddComponent<Fader>();
    // The y curve overwrites the 0, while 5 and 7 mark x and z, which no working curve touches.
    rig.leg->SetLocalPosition({5, 0, 7});

    Frames(30); // 0.5 s
    EXPECT_NEAR(rig.leg->LocalPosition().y, 0.5f, 1e-4f);
    EXPECT_EQ(rig.leg->LocalPosition().x, 5.f); // channels no clip names are left alone
    EXPECT_EQ(rig.leg->LocalPosition().z, 7.f);
    EXPECT_NEAR(rig.leg->LocalEulerAngles().z, 45.f, 1e-2f);
    EXPECT_NEAR(rig.body->LocalScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(fader->m_alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(fader->m_color.g, 0.5f, 1e-4f);
    EXPECT_EQ(fader->m_color.r, 1.f);
    // One warning for each of the three broken curves after 30 frames, so a curve is not reported
    // again on later frames.
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "the curve is skipped"), 3);

    // The total is now 1.5 s, past the 1 s length; a looping clip would be back at 0.5.
    Frames(60); // a non-looping clip holds its last pose
    EXPECT_FLOAT_EQ(rig.leg->LocalPosition().y, 1.f);
    EXPECT_NEAR(fader->m_alpha, 0.f, 1e-6f);
}

TEST_F(AnimatorTest, EachConditionKindGatesItsTransition) {
    struct Case {
        const char* name;
        AnimatorControllerParameter param;
        AnimatorCondition condition;
        std::function<void(Animator&)> makeFalse;
        std::function<void(Animator&)> makeTrue;
    };
    // The comparison cases take their false value on or near the threshold. Greater and Less are
    // false at equality, so both are strict, and Equals must tell 4 from -4.
    const Case cases[] = {
        {"If bool",
         Param("p", T::Bool),
         {M::If, "p", 0},
         [](Animator& a) { a.SetBool("p", false); },
         [](Animator& a) {
             a.SetBool("p", true);
         }},
        {"IfNot bool",
         Param("p", T::Bool),
         {M::IfNot, "p", 0},
         [](Animator& a) { a.SetBool("p", true); },
         [](Animator& a) {
             a.SetBool("p", false);
         }},
        {"If trigger",
         Param("p", T::Trigger),
         {M::If, "p", 0},
         [](Animator& a) { a.ResetTrigger("p"); },
         [](Animator& a) {
             a.SetTrigger("p");
         }},
        {"Greater float",
         Param("p", T::Float),
         {M::Greater, "p", 0.5f},
         [](Animator& a) { a.SetFloat("p", 0.5f); },
         [](Animator& a) {
             a.SetFloat("p", 0.6f);
         }},
        {"Less float",
         Param("p", T::Float),
         {M::Less, "p", 0.5f},
         [](Animator& a) { a.SetFloat("p", 0.5f); },
         [](Animator& a) {
             a.SetFloat("p", 0.4f);
         }},
        {"Greater int",
         Param("p", T::Int),
         {M::Greater, "p", 2},
         [](Animator& a) { a.SetInteger("p", 2); },
         [](Animator& a) {
             a.SetInteger("p", 3);
         }},
        {"Less int",
         Param("p", T::Int),
         {M::Less, "p", 2},
         [](Animator& a) { a.SetInteger("p", 2); },
         [](Animator& a) {
             a.SetInteger("p", -4);
         }},
        {"Equals int",
         Param("p", T::Int),
         {M::Equals, "p", -4},
         [](Animator& a) { a.SetInteger("p", 4); },
         [](Animator& a) {
             a.SetInteger("p", -4);
         }},
        {"NotEqual int",
         Param("p", T::Int),
         {M::NotEqual, "p", 3},
         [](Animator& a) { a.SetInteger("p", 3); },
         [](Animator& a) {
             // Parameters can also be set by hash, which must lead to the same parameter as the
             // name does.
             a.SetInteger(Animator::StringToHash("p"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps parameter values and the state reached from leaking into
        // the next one.
        Rig rig = MakeRig(Controller({c.param}, {State("A", nullptr, {To("B", {c.condition})}), State("B")}));
        // The false value goes first: a transition that ignored its condition would already have
        // left A in this step.
        c.makeFalse(*rig.animator);
        rig.animator->Advance(0.1f);
        EXPECT_TRUE(InState(*rig.animator, "A"));
        c.makeTrue(*rig.animator);
        rig.animator->Advance(0.1f);
        EXPECT_TRUE(InState(*rig.animator, "B"));
    }
    // A condition mode that does not fit its parameter's type is logged as a warning, so silence
    // confirms the pairs above are legal.
    EXPECT_FALSE(m_log.Contains(LogLevel::Warning, ""));
}

TEST_F(AnimatorTest, ATriggerIsUsedUpByTheTransitionItFiresAndWaitsOutABlend) {
    AnimatorStateTransition hit = To("Hit", {{M::If, "hit", 0}}, 0.2f);
    // The transition leaves from any state, Hit included; without this flag the second trigger
    // could not restart Hit.
    hit.canTransitionToSelf = true;
    Rig rig = MakeRig(
        Controller({Param("hit", T::Trigger)}, {State("Idle"), State("Hit", Clip(0.5f, false))}, {hit}));
    Animator& a = *rig.animator;

    a.SetTrigger("hit");
    // The step that fires the transition starts the blend at 0; its own 0.05 s do not count
    // towards the 0.2 s.
    a.Advance(0.05f);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Hit"));
    // The trigger is spent when the blend begins, not when it ends.
    EXPECT_FALSE(a.GetBool("hit"));

    a.SetTrigger("hit"); // during the blend: kept until a transition can use it
    // Now 0.1 s of the 0.2 s blend have passed, so Idle is still current and the new trigger has
    // to wait.
    a.Advance(0.1f);
    EXPECT_TRUE(a.GetBool("hit"));
    EXPECT_TRUE(InState(a, "Idle"));
    // The blend stands at 0.25 s and is over, yet the waiting trigger is not used in this same
    // step; it takes the next Advance.
    a.Advance(0.15f); // the blend ends
    EXPECT_TRUE(InState(a, "Hit"));
    EXPECT_FALSE(a.IsInTransition(0));
    a.Advance(0.01f); // the pending trigger restarts Hit
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_FLOAT_EQ(a.GetNextAnimatorStateInfo(0).normalizedTime, 0.f);
    EXPECT_FALSE(a.GetBool("hit"));

    // One second outlasts the restart's 0.2 s blend. Otherwise the check below could not tell a
    // withdrawn trigger from one that is waiting.
    a.Advance(1.f);
    a.SetTrigger("hit");
    a.ResetTrigger("hit");
    a.Advance(0.01f);
    EXPECT_FALSE(a.IsInTransition(0));
}

TEST_F(AnimatorTest, ExitTimeWaitsForThePointOfThePass) {
    // With no conditions, the exit time alone decides when the state is left.
    AnimatorStateTransition atExit = To("B");
    atExit.hasExitTime = true;
    // With 0.1 s steps the point 0.75 is crossed between 0.7 and 0.8, so the switch shows at the
    // step ending at 0.8.
    atExit.exitTime = 0.75f;
    AnimatorStateTransition whenGo = To("B", {{M::If, "go", 0}});
    whenGo.hasExitTime = true;
    whenGo.exitTime = 0.45f; // between steps, so that float sums of the steps cannot land on it

    struct Case {
        const char* name;
        AnimatorStateTransition transition;
        bool loop;
        // A negative value means the parameter is never set.
        float setGoAt; ///< seconds (clip length 1 s)
        float firesAt; ///< first step end at which the state is B
    };
    // With "go" set at 1.2 s, the looping clip has passed 0.45 of its second pass only at 1.45, so
    // it leaves in the step ending at 1.5. The clip that does not loop passed 0.45 long before and
    // leaves at 1.2, in the step that sees the condition.
    const Case cases[] = {
        {"exit time alone", atExit, true, -1.f, 0.8f},
        // Looping: the exit point recurs each pass; a condition that turns true later waits for it.
        {"looping, condition late", whenGo, true, 1.2f, 1.5f},
        // Not looping: once past the exit time, the condition alone decides.
        {"not looping, condition late", whenGo, false, 1.2f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig = MakeRig(
            Controller({Param("go", T::Bool)}, {State("A", Clip(1.f, c.loop), {c.transition}), State("B")}));
        Animator& a = *rig.animator;
        // Stays -1 if B is not reached within 30 steps (3 s), which then fails the comparison
        // below.
        float firedAt = -1.f;
        for (int step = 1; step <= 30 && firedAt < 0.f; ++step) {
            const float t = step * 0.1f;
            // The margin of half a step keeps rounding from choosing the wrong step: for 1.2 the
            // test is t > 1.15, first true at step 12. The parameter is set before Advance, so
            // that same step can react to it.
            if (c.setGoAt >= 0.f && t > c.setGoAt - 0.05f) {
                a.SetBool("go", true);
            }
            a.Advance(0.1f);
            if (InState(a, "B")) {
                firedAt = t;
            }
        }
        EXPECT_NEAR(firedAt, c.firesAt, 1e-3f);
    }
}

TEST_F(AnimatorTest, AnyStateTransitionsFollowAnIntWithoutRestartingTheState) {
    std::vector<AnimatorStateTransition> any;
    // Walking comes first and so becomes the starting state; its value 0 is also what the Int
    // starts at.
    const std::pair<const char*, int> states[] = {{"Walking", 0}, {"Jumping", 2}, {"Hanging", 1}};
    std::vector<AnimatorState> list;
    for (const auto& [name, value] : states) {
        // Condition thresholds are floats even for Int parameters, hence the cast.
        any.push_back(To(name, {{M::Equals, "anim_state", static_cast<float>(value)}}));
        list.push_back(State(name, Clip(1.f, true)));
    }
    Rig rig = MakeRig(Controller({Param("anim_state", T::Int)}, list, any));
    Animator& a = *rig.animator;

    // The rule for Walking holds during this whole step. If a state could enter itself by default,
    // the time would fall back to 0 instead of reaching 0.5.
    a.Advance(0.5f);
    EXPECT_TRUE(InState(a, "Walking"));
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f,
                1e-5f); // not restarted by its own rule
    a.SetInteger("anim_state", 2);
    a.Advance(0.1f);
    EXPECT_TRUE(InState(a, "Jumping"));
    // The time reads 0.3, not 0.4: the 0.1 s step that made the switch does not count in the new
    // state.
    a.Advance(0.3f);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-5f);
    a.SetInteger("anim_state", -4); // no state answers it: stay
    a.Advance(0.1f);
    EXPECT_TRUE(InState(a, "Jumping"));
    a.SetInteger("anim_state", 1);
    a.Advance(0.1f);
    EXPECT_TRUE(InState(a, "Hanging"));
}

TEST_F(AnimatorTest, ATransitionBlendsTheTwoPosesLinearlyOverItsDuration) {
    struct Case {
        const char* name;
        bool fixed;
        float duration;
        float sourceLength;
        float seconds; ///< the blend's length in seconds
    };
    // A fixed duration is in seconds. The other is a share of the source state's length, so 0.4 of
    // a 2 s clip blends for 0.8 s.
    const Case cases[] = {{"seconds", true, 0.4f, 1.f, 0.4f}, {"normalised", false, 0.4f, 2.f, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatorStateTransition go = To("B", {{M::If, "go", 0}}, c.duration);
        go.hasFixedDuration = c.fixed;
        // A holds the leg at x = 0 and B at x = 1, so x reads directly as the weight of B.
        Rig rig =
            MakeRig(Controller({Param("go", T::Trigger)},
                               {State("A", LegXClip(0.f, c.sourceLength), {go}), State("B", LegXClip(1.f))}));
        Animator& a = *rig.animator;
        a.SetTrigger("go");
        a.Advance(0.01f); // the blend starts here
        EXPECT_NEAR(rig.leg->LocalPosition().x, 0.f, 1e-5f);
        // A quarter of the blend is 0.1 s in the first case and 0.2 s in the second; both must
        // give x = 0.25.
        a.Advance(c.seconds * 0.25f);
        EXPECT_NEAR(rig.leg->LocalPosition().x, 0.25f, 1e-4f);
        EXPECT_TRUE(a.IsInTransition(0));
        EXPECT_TRUE(InState(a, "A"));
        a.Advance(c.seconds * 0.5f);
        EXPECT_NEAR(rig.leg->LocalPosition().x, 0.75f, 1e-4f);
        // The parts add up to the full duration only up to float rounding; the extra 0.0001 s
        // makes sure the end is passed.
        a.Advance(c.seconds * 0.25f + 1e-4f);
        EXPECT_FLOAT_EQ(rig.leg->LocalPosition().x, 1.f);
        EXPECT_FALSE(a.IsInTransition(0));
        EXPECT_TRUE(InState(a, "B"));
    }
}

TEST_F(AnimatorTest, StateQueriesReportHashesLengthAndNormalisedTime) {
    Rig rig = MakeRig(Controller({}, {State("Walk", LegXClip(2.f, 1.5f)), State("Idle")}));
    // The leg is moved before the animator is first used, so x = -1 becomes the rest pose it
    // returns to once no clip drives it.
    rig.leg->SetLocalPosition({-1, 0, 0});
    Animator& a = *rig.animator;

    // No frame has run yet: the query itself must already report the starting state.
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Walk"));
    // The full path is the layer's name, a dot and the state's name; IsName accepts either form.
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Walk"));
    EXPECT_TRUE(info.IsName("Walk"));
    EXPECT_TRUE(info.IsName("Base Layer.Walk"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.length, 1.5f);
    EXPECT_TRUE(info.loop);
    EXPECT_EQ(a.LayerCount(), 1);
    EXPECT_EQ(a.GetLayerName(0), "Base Layer");

    // 225 frames / 60 = 3.75 s, and 3.75 / 1.5 = 2.5. Normalised time counts whole passes of a
    // loop and does not wrap at 1.
    Frames(225); // 3.75 s: two and a half passes
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5f, 1e-3f);
    EXPECT_FLOAT_EQ(rig.leg->LocalPosition().x, 2.f);

    // Play takes effect at once, before any step. The info is a copy, so it has to be read again.
    a.Play("Idle");
    info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.length, 1.f); // a state without a clip lasts 1 s a pass
    EXPECT_EQ(info.normalizedTime, 0.f);
    Frames(1); // nothing animates the leg now: back to its rest pose
    EXPECT_FLOAT_EQ(rig.leg->LocalPosition().x, -1.f);

    // Two ways to have no answer, no blend running and a layer index that does not exist, give the
    // same zeroed info.
    const AnimatorStateInfo none = a.GetNextAnimatorStateInfo(0);
    const AnimatorStateInfo badLayer = a.GetCurrentAnimatorStateInfo(3);
    for (const AnimatorStateInfo& empty : {none, badLayer}) {
        EXPECT_EQ(empty.shortNameHash, 0);
        EXPECT_EQ(empty.fullPathHash, 0);
        EXPECT_EQ(empty.length, 0.f);
    }
    // An unknown state name is not fatal; it leaves a warning.
    a.Play("Nowhere");
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "Play found no state 'Nowhere'"));
}

TEST_F(AnimatorTest, WithoutAControllerItReportsNoStateAndWarnsOncePerCause) {
    Rig rig = MakeRig(nullptr, "Bare");
    Animator& a = *rig.animator;
    // Twenty set calls and ten frames share one cause, the missing controller, and must add up to
    // a single warning.
    for (int frame = 0; frame < 10; ++frame) {
        a.SetFloat("speed", 1.f);
        a.SetInteger("anim_state", 2);
        Frames(1);
    }
    const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, 0);
    EXPECT_EQ(info.fullPathHash, 0);
    EXPECT_EQ(info.length, 0.f);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_EQ(a.LayerCount(), 0);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "has no controller"), 1);

    // With a controller that lacks the parameter: one warning per name, however often it is set.
    a.SetController(Controller({Param("speed", T::Float)}, {State("Idle")}));
    for (int frame = 0; frame < 10; ++frame) {
        a.SetFloat("speed", 1.f);
        a.SetInteger("anim_state", 2);
        // "speed" is a Float, so setting it as an Int is refused: it warns once, and GetFloat
        // below still reads 1, not 2.
        a.SetInteger("speed", 2);
        Frames(1);
    }
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "parameter 'anim_state' does not exist"), 1);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "parameter 'speed' is not of the type"), 1);
    EXPECT_EQ(a.GetFloat("speed"), 1.f);
    EXPECT_TRUE(InState(a, "Idle"));
}

TEST_F(AnimatorTest, TheSpeedParameterAndTheAnimatorSpeedScaleStateTime) {
    AnimatorState run = State("Run", Clip(1.f, true));
    // The state's own speed, its speed parameter and the animator's speed are multiplied together.
    run.speed = 2.f;
    run.speedParameterActive = true;
    run.speedParameter = "speed";
    Rig rig = MakeRig(Controller({Param("speed", T::Float)}, {run}));
    Animator& a = *rig.animator;

    // 2 * 0.25 * 1 = 0.5 passes a second for the 1 s clip, so 60 frames give 0.5.
    a.SetFloat("speed", 0.25f);
    Frames(60);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    // The multiplier reports the parameter's share alone, without the state's speed of 2.
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).speedMultiplier, 0.25f);
    // The rate doubles to 2 * 0.25 * 2 = 1 pass a second, and one more second takes the time from
    // 0.5 to 1.5.
    a.m_speed = 2.f;
    Frames(60);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-3f);
    // One zero factor stops the state: the time stays at 1.5 and is not reset.
    a.SetFloat("speed", 0.f);
    Frames(60);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-3f);
}

TEST_F(AnimatorTest, AStateStoppedByItsSpeedParameterIsStillLeftByANormalisedBlend) {
    // A runner standing still (speed 0) that starts to hang: a blend of half a pass of its 2 s walk
    // takes 1 s of animator time, whatever the walk's speed.
    AnimatorState walk = State("Walk", LegXClip(0.f, 2.f));
    walk.speedParameterActive = true;
    walk.speedParameter = "speed";
    AnimatorStateTransition hang = To("Hang", {{M::Equals, "anim_state", 1}}, 0.5f);
    // The 0.5 above now means half of the walk's 2 s length. If the blend were measured by the
    // walk's own progress, it would never end at speed 0.
    hang.hasFixedDuration = false;
    walk.transitions.push_back(hang);
    Rig rig = MakeRig(Controller({Param("speed", T::Float), Param("anim_state", T::Int)},
                                 {walk, State("Hang", LegXClip(1.f))}));
    Animator& a = *rig.animator;
    a.SetFloat("speed", 0.f);
    a.SetInteger("anim_state", 1);
    a.Advance(0.01f); // the blend starts
    // Half of the 1 s blend is done, so the leg is midway between 0 and 1, while the walk itself
    // has not moved from time 0.
    a.Advance(0.5f);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_NEAR(rig.leg->LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    a.Advance(0.5f);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(InState(a, "Hang"));
    EXPECT_FLOAT_EQ(rig.leg->LocalPosition().x, 1.f);
}

TEST_F(AnimatorTest, ADisabledAnimatorIsFrozenAndResumesWhereItStopped) {
    auto swing =
        Clip(1.f, true, {Curve("Body/LegL", "localEulerAngles.x", AnimationCurve::Linear(0, 0, 1, 60))});
    // The state does not use "speed", so setting it later tests the parameter store without
    // changing the swing's pace.
    Rig rig = MakeRig(Controller({Param("speed", T::Float)}, {State("Swing", swing)}));
    Animator& a = *rig.animator;
    Frames(30);
    EXPECT_EQ(m_system->AnimatorCount(), 1u);
    // A copy of the rotation at half a pass, compared exactly later: a frozen animator must not
    // write even a slightly different pose.
    const Quaternion pose = rig.leg->LocalRotation();
    EXPECT_NEAR(Quat::EulerAngles(pose).x, 30.f, 0.05f);

    // Disabling takes the animator out of the system at once, without waiting for a frame.
    a.SetEnabled(false);
    EXPECT_EQ(m_system->AnimatorCount(), 0u);
    a.SetFloat("speed", 0.7f); // parameters can be set while frozen
    Frames(30);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    EXPECT_EQ(rig.leg->LocalRotation(), pose);
    EXPECT_FLOAT_EQ(a.GetFloat("speed"), 0.7f);

    a.SetEnabled(true);
    // 15 frames add 0.25 to the 0.5 it stopped at; had the 30 disabled frames counted, the time
    // would read 1.25.
    Frames(15);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-3f);
    // Deactivating the object removes its animator from the system just as disabling the component
    // does.
    rig.root->SetActive(false);
    EXPECT_EQ(m_system->AnimatorCount(), 0u);
}

TEST_F(AnimatorTest, UnscaledTimeAnimatorsPlayUnderATimeScaleOfZero) {
    // This rig keeps the default update mode, which follows the scaled time and so stands still at
    // scale 0.
    Rig game = MakeRig(Controller({}, {State("Loop", Clip(1.f, true))}), "Game");
    Rig ui = MakeRig(Controller({}, {State("Loop", Clip(1.f, true))}), "Window");
    ui.animator->m_updateMode = AnimatorUpdateMode::UnscaledTime;
    Time::SetTimeScale(0.f);
    // 30 frames are 0.5 s of unscaled time, half a pass of the 1 s loop.
    Frames(30);
    EXPECT_EQ(game.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    EXPECT_NEAR(ui.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
}

TEST_F(AnimatorTest, LayersOverrideTheLayersBelowByTheirWeight) {
    // The base layer drives both x and y, the upper one x alone, so y shows whether a layer
    // affects channels it does not animate.
    auto base = Clip(1.f, true,
                     {Curve("Body/LegL", "localPosition.x", AnimationCurve::Constant(0, 1, 0)),
                      Curve("Body/LegL", "localPosition.y", AnimationCurve::Constant(0, 1, 3))});
    auto controller = Controller({}, {State("Base", base)});
    AnimatorControllerLayer upper;
    upper.name = "Upper";
    upper.defaultWeight = 0.5f;
    upper.states.push_back(State("Reach", LegXClip(2.f)));
    // The second layer is added before the controller is given to an animator, and it lies above
    // the base because layers apply in list order.
    controller->m_layers.push_back(upper);
    Rig rig = MakeRig(controller);
    Animator& a = *rig.animator;

    a.Advance(0.1f);
    // The upper layer's weight of 0.5 lies between the base's 0 and its own 2: 0 + (2 - 0) * 0.5 =
    // 1.
    EXPECT_NEAR(rig.leg->LocalPosition().x, 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.leg->LocalPosition().y, 3.f); // the upper layer does not animate y
    EXPECT_EQ(a.GetLayerIndex("Upper"), 1);
    a.SetLayerWeight(1, 1.f);
    a.Advance(0.1f);
    EXPECT_FLOAT_EQ(rig.leg->LocalPosition().x, 2.f);
    // Weight 0 takes the layer's effect away, but it still has a current state, as the last check
    // shows.
    a.SetLayerWeight(1, 0.f);
    a.Advance(0.1f);
    EXPECT_FLOAT_EQ(rig.leg->LocalPosition().x, 0.f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Upper.Reach"));
}

TEST(AnimatorWithoutSystem, WarnsOnceAndStaysStillUntilTheEngineHasAnAnimationSystem) {
    // Declared before the engine, so the capture is destroyed after it.
    LogCapture log;
    engine::Engine engine;
    GameObject* root = GameObject::Create("Runner");
    GameObject* body = GameObject::Create("Body", &root->GetTransform());
    GameObject::Create("LegL", &body->GetTransform());
    Animator* animator = root->AddComponent<Animator>();
    animator->m_controller = Controller({}, {State("Loop", LegXClip(1.f))});
    // No system steps the animator, so half a second leaves its time at 0.
    engine.StepFrames(30);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    // Enabling it a second time looks for a system again, but the warning stays at one.
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no AnimationSystem is running"), 1);

    // Enabled again once the engine has one, it joins it and plays.
    AnimationSystem& system = engine.AddSystem(std::make_unique<AnimationSystem>());
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    EXPECT_EQ(system.AnimatorCount(), 1u);
    // The time starts from 0 here: the 30 frames run without a system are not made up for, or this
    // would read 1.
    engine.StepFrames(30);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    Destroy(root);
    // The count is read after one more frame, and by then the destroyed animator must have left
    // the system.
    engine.StepFrames(1);
    EXPECT_EQ(system.AnimatorCount(), 0u);
}

} // namespace
