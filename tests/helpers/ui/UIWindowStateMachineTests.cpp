// A window animated by the engine's state machine: the "IsOpen" parameter drives it, and the
// window closes once the machine rests in "Idle" again.
#include "UIManagerTestSupport.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"

using namespace engine;
using namespace helpers;
using namespace testing_support;

namespace {

/// Idle -(IsOpen)-> Opening (0.3 s) -> Open -(!IsOpen)-> Closing (0.3 s) -> Idle.
std::shared_ptr<AnimatorController> WindowController() {
    // Builds the four states as a ring, each with a single way out. The bool parameter is the only
    // input from outside: true moves the machine from Idle towards Open, false from Open back
    // towards Idle.
    auto c = std::make_shared<AnimatorController>();
    AnimatorControllerParameter isOpen;
    isOpen.name = "IsOpen";
    isOpen.type = AnimatorControllerParameterType::Bool;
    c->m_parameters.push_back(isOpen);
    auto state = [](const std::string& name, float speed, const std::string& to, bool exit,
                    std::vector<AnimatorCondition> conditions) {
        AnimatorState s;
        s.name = name;
        s.speed = speed;
        AnimatorStateTransition t;
        t.destinationState = to;
        t.hasExitTime = exit;
        // With no transition time the states switch without a blend, so the length of a pass is
        // that of Opening or Closing alone.
        t.duration = 0.f;
        t.conditions = std::move(conditions);
        s.transitions.push_back(t);
        return s;
    };
    AnimatorControllerLayer layer;
    layer.defaultState = "Idle";
    // Idle and Open wait for their condition and ignore exit time; Opening and Closing have no
    // condition and leave when they have played through. A speed of 1 / 0.3 shortens a state of
    // one second to 0.3 s.
    layer.states = {state("Idle", 1.f, "Opening", false, {{AnimatorConditionMode::If, "IsOpen", 0.f}}),
                    state("Opening", 1.f / 0.3f, "Open", true, {}),
                    state("Open", 1.f, "Closing", false, {{AnimatorConditionMode::IfNot, "IsOpen", 0.f}}),
                    state("Closing", 1.f / 0.3f, "Idle", true, {})};
    c->m_layers.push_back(layer);
    return c;
}

} // namespace

TEST_F(UIManagerFixture, AStateMachineWindowClosesWhenItRestsInIdle) {
    Engine().AddSystem(std::make_unique<AnimationSystem>());
    Init();
    WindowEventLog log;
    auto controller = WindowController();
    auto t = MakeTemplate<TestWindow>("Win", {400, 300}, [&](GameObject& root, TestWindow& w) {
        w.m_animationType = WndAnimationType::OstrelAnimator;
        root.AddComponent<Animator>()->SetController(controller);
    });
    auto* w = static_cast<TestWindow*>(
        m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1));
    Animator* animator = w->GetComponent<Animator>();
    // Activation sets the parameter in the same call, before a frame has run.
    EXPECT_TRUE(animator->GetBool("IsOpen"));
    Frames(30);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_TRUE(w->IsPlayingAnimation()) << "anything but resting in Idle counts as playing";

    m_manager->DeactivateUIElement(w);
    EXPECT_FALSE(animator->GetBool("IsOpen"));
    EXPECT_TRUE(w->IsClosing());
    // Six frames must fall short of the 0.3 s of Closing, and the next thirty must outlast it; a
    // change to the speeds has to keep both true.
    Frames(6);
    EXPECT_TRUE(w->GetGameObject().ActiveSelf()) << "still closing";
    Frames(30);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
    EXPECT_EQ(log.entries, (std::vector<std::string>{"open:Win", "close:Win"}));

    // Shown again: the parameter opens it again.
    m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1);
    // The old animator and window pointers still serve here because the deactivated copy is shown
    // again instead of a new one being made.
    EXPECT_TRUE(animator->GetBool("IsOpen"));
    EXPECT_FALSE(w->IsClosing());
}
