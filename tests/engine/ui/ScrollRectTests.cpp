// ScrollRect: dragging moves the content along the enabled axes, clamped to the viewport, with
// inertia after the release.
#include "UITestSupport.h"

#include "engine/ui/ScrollRect.h"

using namespace engine;
using testing_support::UIFixture;

namespace {

// A 400 x 400 view in the middle of the screen with content 1200 high hung from its top edge.
// Moving the content up by y shows what lies y further down, so y runs from 0 to 1200 - 400 = 800.
class ScrollFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Image* view = MakeImage("View", nullptr, {0, 0}, {400, 400});
        m_scroll = view->GetGameObject().AddComponent<ScrollRect>();
        m_scroll->m_horizontal = false;
        m_content = MakeRect("Content", &view->GetGameObject(), {0.5f, 1.f}, {0.5f, 1.f}, {0, 0}, {400, 1200},
                             {0.5f, 1.f});
        m_scroll->m_content = m_content;
        m_scroll->m_onValueChanged.AddListener([this] { ++m_changes; });
    }
    /// Press at the view's centre, move by delta in steps, release.
    void Drag(Vector2 delta, int steps, bool release = true) {
        // The view's centre on the 1080 x 1920 screen. Each pointer call runs a frame, so steps
        // sets the speed: the same delta in fewer steps gives a faster drag.
        const Vector2 start{540, 960};
        PointerDown(start);
        for (int i = 1; i <= steps; ++i) {
            PointerMove(start + delta * (float(i) / float(steps)));
        }
        if (release) {
            PointerUp(start + delta);
        }
    }
    ScrollRect* m_scroll = nullptr;
    RectTransform* m_content = nullptr;
    int m_changes = 0;
};

} // namespace

// Inertia is off so that each drag ends exactly where the pointer left the content. The normalized
// y counts from the bottom: 1 at y = 0, 0 at y = 800, and 0.5 at 400.
TEST_F(ScrollFixture, DragsMoveTheContentWithinItsRange) {
    m_scroll->m_inertia = false;
    EXPECT_NEAR(m_scroll->NormalizedPosition().y, 1.f, 1e-4f) << "the top shows first";
    Drag({50.f, 300.f}, 10);
    EXPECT_NEAR(m_content->AnchoredPosition().y, 300.f, 1e-3f);
    EXPECT_EQ(m_content->AnchoredPosition().x, 0.f) << "horizontal scrolling is off";
    EXPECT_GT(m_changes, 0);
    // Starts from 300, so without the clamp the content would end at 2300.
    Drag({0.f, 2000.f}, 10);
    EXPECT_NEAR(m_content->AnchoredPosition().y, 800.f, 1e-3f) << "clamped at the bottom end";
    EXPECT_NEAR(m_scroll->NormalizedPosition().y, 0.f, 1e-4f);
    Drag({0.f, -3000.f}, 10);
    EXPECT_NEAR(m_content->AnchoredPosition().y, 0.f, 1e-3f) << "clamped at the top end";
    m_scroll->SetNormalizedPosition({0.f, 0.5f});
    EXPECT_NEAR(m_content->AnchoredPosition().y, 400.f, 1e-3f);
}

TEST_F(ScrollFixture, AFlingKeepsMovingAndSlowsDown) {
    Drag({0.f, 200.f}, 4);
    const float released = m_content->AnchoredPosition().y;
    EXPECT_GT(m_scroll->Velocity().y, 100.f);
    Frames(10);
    const float later = m_content->AnchoredPosition().y;
    EXPECT_GT(later, released);
    const float speed = m_scroll->Velocity().y;
    Frames(30);
    EXPECT_LT(m_scroll->Velocity().y, speed);
    Frames(600);
    // The fling may use up the remaining range but must not run past its end.
    EXPECT_LE(m_content->AnchoredPosition().y, 800.f + 1e-3f);
    EXPECT_EQ(m_scroll->Velocity().y, 0.f) << "spent";
    // A press stops the motion.
    Drag({0.f, -200.f}, 4, false);
    PointerUp({540, 760});
    // The pointer is still down at 960 - 200 = 760. Releasing it there lets go of a moving
    // content, and the new press at the same point must bring the velocity to zero.
    PointerDown({540, 760});
    EXPECT_EQ(m_scroll->Velocity().y, 0.f);
    PointerUp({540, 760});
}
