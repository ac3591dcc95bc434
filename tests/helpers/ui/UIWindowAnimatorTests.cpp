// The window step animator: step timing on unscaled frames, chained positions, colours and the
// final actions.
#include "../../engine/ui/UITestSupport.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "helpers/ui/UIWindowAnimator.h"

using namespace engine;
using namespace helpers;
using testing_support::UIFixture;

namespace {

// Builds one animated object per test and leaves it inactive, so a test can still switch auto
// start off or add a Text before the animator starts. The tests then drive it with frames of a
// fixed length and read the pose back through m_rect.
class AnimatorFixture : public UIFixture {
protected:
    /// An inactive object at (0, 100) with an animator over the data; activate it to start.
    UIWindowAnimator* MakeAnimated(std::shared_ptr<UIWindowAnimationData> data) {
        m_rect = MakeRect("Animated", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 100.f}, {200.f, 100.f});
        // Deactivated before the animator is added, so that it does not start while it has no data
        // yet.
        m_rect->GetGameObject().SetActive(false);
        auto* animator = m_rect->GetGameObject().AddComponent<UIWindowAnimator>();
        animator->m_animationData = std::move(data);
        return animator;
    }
    // Fills animation 0 only, so that is the one index with steps to play.
    static std::shared_ptr<UIWindowAnimationData> OneAnimation(std::vector<UIWindowAnimationStep> steps) {
        auto data = std::make_shared<UIWindowAnimationData>();
        data->m_animations[0].m_steps = std::move(steps);
        return data;
    }
    // endPosition is an offset from the designed position, not from where the step begins: (0,
    // -200) on the object at (0, 100) ends at (0, -100). The fields not set here keep their
    // defaults.
    static UIWindowAnimationStep Step(float duration, Vector2 endPosition, Vector2 endScale = {1.f, 1.f}) {
        UIWindowAnimationStep s;
        s.duration = duration;
        s.endPosition = endPosition;
        s.endScale = endScale;
        return s;
    }
    RectTransform* m_rect = nullptr;
};

} // namespace

TEST_F(AnimatorFixture, AStepIsClampedAndLeftoverTimeIsDropped) {
    UIWindowAnimator* animator =
        MakeAnimated(OneAnimation({Step(0.25f, {0.f, -200.f}), Step(1.f, {0.f, 0.f})}));
    animator->m_autoStart = false;
    m_rect->GetGameObject().SetActive(true);
    Frames(1, 0.1); // Start and first Update: nothing selected yet
    animator->PlayAnimation(0, FinalAction::None);
    // The share of the 0.25 s step done after each frame of 0.1 s: 0.4, 0.8, then 1.2 clamped to
    // 1. That puts y at 20, -60 and -100.
    const float expected[] = {0.4f, 0.8f, 1.f};
    for (float t : expected) {
        Frames(1, 0.1);
        if (t < 1.f) {
            EXPECT_NEAR(animator->stepTime(), 0.25f * t, 1e-5f);
            EXPECT_NEAR(m_rect->AnchoredPosition().y, 100.f - 200.f * t, 1e-3f);
        }
    }
    EXPECT_EQ(animator->stepIndex(), 1);
    EXPECT_EQ(animator->stepTime(), 0.f) << "the extra 0.05 s is not carried into the next step";
    EXPECT_NEAR(m_rect->AnchoredPosition().y, -100.f, 1e-3f) << "(0, -200) from (0, 100)";
    EXPECT_NEAR(m_rect->GetTransform().LocalScale().z, 0.f, 1e-5f) << "z scale goes to 0";
    // The second step has offset (0, 0), so it leads from -100 back to the designed 100. A tenth
    // of its 1 s covers 20 of those 200 units.
    Frames(1, 0.1);
    EXPECT_NEAR(m_rect->AnchoredPosition().y, -100.f + 20.f, 1e-3f)
        << "the second step starts at the first's end";
}

// A step without length still uses up a whole frame rather than being skipped. The offsets do not
// add up: x goes 10, 20, 30, where chained offsets would give 10, 30, 60.
TEST_F(AnimatorFixture, ZeroDurationStepsTakeOneFrameEach) {
    UIWindowAnimator* animator =
        MakeAnimated(OneAnimation({Step(0.f, {10, 0}), Step(0.f, {20, 0}), Step(0.f, {30, 0})}));
    animator->m_autoStart = false;
    m_rect->GetGameObject().SetActive(true);
    Frames(1);
    animator->PlayAnimation(0, FinalAction::None);
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(animator->IsPlayingAnimation());
        Frames(1);
        EXPECT_NEAR(m_rect->AnchoredPosition().x, 10.f * float(frame), 1e-4f);
    }
    EXPECT_FALSE(animator->IsPlayingAnimation());
}

TEST_F(AnimatorFixture, AlphaOnlyColoursScaleTheDesignedAlpha) {
    UIWindowAnimationStep fade = Step(1.f, {0, 0});
    // Alpha rises from 0 to 1 over the step and is multiplied with the label's own 0.5, so the
    // fade ends at 0.5 and not at 1. The single black colour key must leave the label's rgb alone.
    fade.colorGradient.alphaKeys = {{0.f, 0.f}, {1.f, 1.f}};
    fade.colorGradient.colorKeys = {{Color{0, 0, 0, 1}, 0.f}};
    MakeAnimated(OneAnimation({fade}));
    auto* label = m_rect->GetGameObject().AddComponent<Text>();
    label->SetColor({0.2f, 0.4f, 0.6f, 0.5f});
    m_rect->GetGameObject().SetActive(true); // auto start: animation 0
    Frames(1, 1.0 / 60.0);                // advanced by Start and by Update
    // Two advances of 1/60 s in the first frame give 0.5 * 2/60, about 0.017.
    EXPECT_NEAR(label->GetColor().a, 0.5f * 2.f / 60.f, 1e-4f);
    // 28 more advances make 30/60, half of the step, so half of the designed 0.5. The 40 after
    // that run past the end, where alpha holds its final value.
    Frames(28, 1.0 / 60.0);
    EXPECT_NEAR(label->GetColor().a, 0.25f, 0.02f);
    Frames(40, 1.0 / 60.0);
    EXPECT_NEAR(label->GetColor().a, 0.5f, 1e-5f);
    EXPECT_NEAR(label->GetColor().r, 0.2f, 1e-6f) << "rgb untouched by an alpha-only animation";
    EXPECT_NEAR(label->GetColor().b, 0.6f, 1e-6f);
}

TEST_F(AnimatorFixture, FinalActionsRunAfterTheLastStep) {
    UIWindowAnimator* animator = MakeAnimated(OneAnimation({Step(0.1f, {50, 0})}));
    animator->m_autoStart = false;
    m_rect->GetGameObject().SetActive(true);
    Frames(1);
    animator->PlayAnimation(0, FinalAction::DisableSelf);
    // The 0.1 s step needs five frames of 0.02 s; the sixth is spare for rounding and for the
    // final action.
    Frames(6, 0.02);
    EXPECT_FALSE(m_rect->GetGameObject().ActiveSelf());
    EXPECT_EQ(animator->m_finalAction, FinalAction::None) << "restored on disabling";

    // Enabled again with auto start: from the designed pose, not from where it stopped.
    animator->m_autoStart = true;
    m_rect->GetGameObject().SetActive(true);
    EXPECT_EQ(m_rect->AnchoredPosition().x, 50.f) << "the reset itself moves nothing";
    // Start ran at the first activation and does not run again, so this frame advances once, not
    // twice: 0.005 of 0.1 s is 5% of the 50 units.
    Frames(1, 0.005);
    EXPECT_NEAR(m_rect->AnchoredPosition().x, 2.5f, 1e-3f) << "one advance of 0.005 s from the designed pose";
    EXPECT_TRUE(animator->IsPlayingAnimation());

    // Loop with auto start off: the reset selects nothing, so it plays once.
    animator->m_autoStart = false;
    animator->PlayAnimation(0, FinalAction::Loop);
    Frames(6, 0.02);
    EXPECT_FALSE(animator->IsPlayingAnimation());
    EXPECT_TRUE(m_rect->GetGameObject().ActiveSelf());

    // m_rect must not be used once the object is destroyed, so the check goes through a Ref, which
    // turns false by itself.
    Ref<GameObject> ref = &m_rect->GetGameObject();
    animator->PlayAnimation(0, FinalAction::DestroySelf);
    Frames(7, 0.02);
    EXPECT_FALSE(ref);
}

TEST_F(AnimatorFixture, BadIndicesPlayNothing) {
    UIWindowAnimator* animator = MakeAnimated(OneAnimation({Step(0.1f, {50, 0})}));
    m_rect->GetGameObject().SetActive(true);
    // DisableSelf makes a mistake visible: if the rejected call still ran its final action, the
    // object would be inactive after the three frames.
    animator->PlayAnimation(7, FinalAction::DisableSelf);
    EXPECT_FALSE(animator->IsPlayingAnimation());
    Frames(3);
    EXPECT_TRUE(m_rect->GetGameObject().ActiveSelf());
    // Here the index is valid but there is no data to look it up in; the call and the frame after
    // it must both cope with that.
    animator->m_animationData = nullptr;
    animator->PlayAnimation(0, FinalAction::None);
    Frames(1);
    EXPECT_FALSE(animator->IsPlayingAnimation());
}
