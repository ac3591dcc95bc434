// HelperFunctions' animation queries on a real state machine: a window-like controller that rests in
// Idle, blends into a one-shot Open clip when "IsOpen" is set, and blends back when it is cleared.
#include "EngineFixture.h"

#include "helpers/HelperFunctions.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

#include <memory>
#include <string>

using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorControllerParameterType;
using engine::AnimatorState;
using engine::AnimatorStateTransition;
using helpers::HelperFunctions;
using testing_support::EngineFixture;

namespace {

std::shared_ptr<AnimatorController> WindowController() {
    auto open = std::make_shared<engine::AnimationClip>();
    open->m_length = 0.5f;
    auto controller = std::make_shared<AnimatorController>();
    controller->m_parameters.push_back({"IsOpen", AnimatorControllerParameterType::Bool, 0.f, 0, false});
    engine::AnimatorControllerLayer layer;
    AnimatorState idle;
    idle.name = "Idle";
    AnimatorStateTransition toOpen;
    toOpen.destinationState = "Open";
    toOpen.conditions.push_back({AnimatorConditionMode::If, "IsOpen", 0.f});
    toOpen.duration = 0.1f;
    idle.transitions.push_back(toOpen);
    AnimatorState opened;
    opened.name = "Open";
    opened.clip = open;
    AnimatorStateTransition toIdle;
    toIdle.destinationState = "Idle";
    toIdle.conditions.push_back({AnimatorConditionMode::IfNot, "IsOpen", 0.f});
    toIdle.duration = 0.1f;
    opened.transitions.push_back(toIdle);
    layer.states = {idle, opened};
    controller->m_layers.push_back(layer);
    return controller;
}

class HelperFunctionsAnimationTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine().AddSystem(std::make_unique<engine::AnimationSystem>());
        m_animator = engine::GameObject::Create("Window")->AddComponent<Animator>();
        m_animator->m_controller = WindowController();
    }
    bool Playing(std::string_view idle = "Idle") const {
        return HelperFunctions::IsAnimatorPlaying(m_animator, idle);
    }
    bool AtEnd() const { return HelperFunctions::IsAnimatorAtClipEnd(m_animator); }

    Animator* m_animator = nullptr;
};

TEST_F(HelperFunctionsAnimationTest, AWindowsOpenAndCloseAsTheQueriesSeeThem) {
    // Resting in the idle state, by short name or full path; any other idle name counts as playing.
    Frames(3);
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(Playing("Base Layer.Idle"));
    EXPECT_TRUE(Playing("Closed"));
    EXPECT_FALSE(AtEnd());

    // Blending out of the idle state is playing; at the clip's end only once the blend is over.
    m_animator->SetBool("IsOpen", true);
    Frames(1);
    ASSERT_TRUE(m_animator->IsInTransition(0));
    EXPECT_TRUE(Playing());
    EXPECT_FALSE(AtEnd());

    Frames(12); // 0.2 s: in Open, part-way through its 0.5 s clip
    ASSERT_TRUE(m_animator->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_TRUE(Playing());
    EXPECT_FALSE(AtEnd());
    Frames(30); // past the end of the one-shot clip, which holds its last pose
    EXPECT_GE(m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.999f);
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(AtEnd());

    // Closing: in transition back to Idle, neither resting nor at the end.
    m_animator->SetBool("IsOpen", false);
    Frames(1);
    ASSERT_TRUE(m_animator->IsInTransition(0));
    EXPECT_TRUE(Playing());
    EXPECT_FALSE(AtEnd());
    Frames(12);
    EXPECT_FALSE(Playing());
}

TEST_F(HelperFunctionsAnimationTest, NoValidStateMeansNotPlayingAndNotAtTheEnd) {
    Frames(60); // Idle has no clip: 1 s a pass, so its normalised time is past 0.999
    EXPECT_TRUE(HelperFunctions::IsAnimatorAtClipEnd(m_animator, 0));
    EXPECT_FALSE(HelperFunctions::IsAnimatorPlaying(m_animator, "Idle", 1)); // no second layer
    EXPECT_FALSE(HelperFunctions::IsAnimatorAtClipEnd(m_animator, 1));
    EXPECT_FALSE(HelperFunctions::IsAnimatorPlaying(m_animator, "Idle", -1));

    Animator* bare = engine::GameObject::Create("Bare")->AddComponent<Animator>();
    Frames(1);
    EXPECT_FALSE(HelperFunctions::IsAnimatorPlaying(bare, "Other"));
    EXPECT_FALSE(HelperFunctions::IsAnimatorAtClipEnd(bare));
    EXPECT_FALSE(HelperFunctions::IsAnimatorPlaying(nullptr));
    EXPECT_FALSE(HelperFunctions::IsAnimatorAtClipEnd(nullptr));
}

} // namespace
