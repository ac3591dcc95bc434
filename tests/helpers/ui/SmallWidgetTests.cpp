// The small UI components on a headless canvas: the element tweener's sequence, the multi-image
// button's tint, the pointer relay's hold, the drag relay into a scroll list, the space converter,
// the scroll fixer's period and the texture scrolling of a raw image.
#include "../../engine/ui/UITestSupport.h"
#include "testing/RenderScene.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "helpers/ui/widgets/AutoScrollFixer.h"
#include "helpers/ui/widgets/UIElementTweener.h"
#include "helpers/ui/widgets/UIMultipleImageButton.h"
#include "helpers/ui/widgets/UIPointerEventHandler.h"
#include "helpers/ui/widgets/UIPropagateEvents.h"
#include "helpers/ui/widgets/UISpaceConverter.h"
#include "helpers/ui/widgets/UITextureScrolling.h"

using namespace engine;
using namespace helpers;
using testing_support::UIFixture;

namespace {

// Frame length most tests pass to Frames, in seconds. Frame counts convert to time through it: 6
// frames are 0.1 s, 30 are 0.5 s and 120 are 2 s, so changing it shifts the count windows asserted
// below.
constexpr double kDt = 1.0 / 60.0;

// Adds a TweenSystem to the UI fixture's engine, for the tests whose components animate over
// several frames. Tests build their objects on the fixture's canvas, step time with Frames and
// feed the pointer through PointerDown, PointerMove and PointerUp.
class SmallWidgets : public UIFixture {
protected:
    // The base SetUp comes first because Engine() is used right after it.
    void SetUp() override {
        UIFixture::SetUp();
        Engine().AddSystem(std::make_unique<TweenSystem>());
    }
    // The time scale is set through a static call and two tests leave it at 0, so it goes back to
    // 1 here, where it runs even after a failed assertion.
    void TearDown() override {
        Time::SetTimeScale(1.f);
        UIFixture::TearDown();
    }
    // Channels are compared one by one, so a failure shows which one is off. The reported location
    // lies in this helper, which is why each call passes a text naming the check.
    static void ExpectColor(const Color& actual, const Color& expected, const char* what) {
        EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
        EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
        EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
        EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
    }
};

// Builds a step whose target is the one-dimensional end value. The fields not set here keep their
// defaults.
UITweenStep ScaleStep(float to, float duration) {
    UITweenStep s;
    s.type = UITweenStepType::Scale;
    s.endValue1D = to;
    s.duration = duration;
    return s;
}

} // namespace

TEST_F(SmallWidgets, ATweenerPulsesInTheStepsTimeDividedByItsSpeedOnUnscaledTime) {
    RectTransform* rect = MakeRect("Badge", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 100.f});
    // The object stays inactive while the speed and steps are filled in. Activating it is what
    // starts the animation: the test never calls PlayAnimation, yet reads a sequence straight
    // after SetActive(true).
    rect->GetGameObject().SetActive(false);
    auto* tweener = rect->GetGameObject().AddComponent<UIElementTweener>();
    tweener->m_animationSpeed = 2.f;
    tweener->m_steps = {ScaleStep(1.2f, 0.1f), ScaleStep(1.f, 0.1f)};
    Time::SetTimeScale(0.f); // paused game: the pulse still plays
    rect->GetGameObject().SetActive(true);
    // The steps run one after the other: 0.1 s + 0.1 s = 0.2 s, divided by the speed of 2, gives
    // 0.1 s.
    EXPECT_NEAR(tweener->CurrentSequence().Duration(), 0.1f, 1e-5f);
    float peak = 1.f;
    int framesAboveOne = 0;
    // Twelve frames cover 0.2 s, twice the length of the pulse, so the loop also sees the scale at
    // rest after the end.
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1, kDt);
        const float s = rect->GetTransform().LocalScale().x;
        peak = std::max(peak, s);
        // The small margin over 1 keeps float rounding at rest from counting as part of the pulse.
        // At 60 frames a second 0.1 s is 6 frames, and the bounds of 4 and 7 below leave room for
        // the frames at either end.
        framesAboveOne += s > 1.0001f ? 1 : 0;
    }
    EXPECT_NEAR(peak, 1.2f, 0.02f);
    EXPECT_GE(framesAboveOne, 4);
    EXPECT_LE(framesAboveOne, 7) << "the pulse lasts 0.1 s";
    EXPECT_FLOAT_EQ(rect->GetTransform().LocalScale().x, 1.f);
    EXPECT_FALSE(tweener->CurrentSequence().IsActive()) << "the ended sequence is forgotten";
}

TEST_F(SmallWidgets, PlayingAgainWhilePlayingDoesNotRestartButAfterTheEndPlaysAfresh) {
    RectTransform* rect = MakeRect("Badge", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 100.f});
    rect->GetGameObject().SetActive(false);
    auto* tweener = rect->GetGameObject().AddComponent<UIElementTweener>();
    UITweenStep move;
    move.type = UITweenStepType::MoveAnchorPos;
    move.endValue2D = {0.f, 200.f};
    move.duration = 0.5f;
    // The move takes the first half second and the scaling the next, so the whole sequence lasts 1
    // s.
    tweener->m_steps = {move, ScaleStep(2.f, 0.5f)};
    rect->GetGameObject().SetActive(true);
    // Twenty frames are 0.33 s, which is still inside the move.
    Frames(20, kDt);
    const float elapsed = tweener->CurrentSequence().Elapsed();
    const float y = rect->AnchoredPosition().y;
    EXPECT_GT(y, 100.f);
    // A call in the middle of the sequence must leave it running. A restart would drop the elapsed
    // time to about one frame, below the value saved above, and send y back towards 0.
    tweener->PlayAnimation();
    Frames(1, kDt);
    EXPECT_GT(tweener->CurrentSequence().Elapsed(), elapsed) << "not restarted";
    EXPECT_GE(rect->AnchoredPosition().y, y);
    // With the 21 frames before, this makes 71 frames or about 1.18 s, past the end of the 1 s
    // sequence.
    Frames(50, kDt);
    EXPECT_FALSE(tweener->CurrentSequence().IsActive());
    EXPECT_NEAR(rect->AnchoredPosition().y, 200.f, 1e-3f);
    EXPECT_NEAR(rect->GetTransform().LocalScale().x, 2.f, 1e-4f);
    // No frame runs between this call and the next two checks, so PlayAnimation itself has to put
    // position and scale back to their starting values before the steps begin again.
    tweener->PlayAnimation();
    EXPECT_NEAR(rect->AnchoredPosition().y, 0.f, 1e-3f) << "back where it was made";
    EXPECT_NEAR(rect->GetTransform().LocalScale().x, 1.f, 1e-4f);
    Frames(10, kDt);
    EXPECT_GT(rect->AnchoredPosition().y, 0.f) << "playing again";
}

TEST_F(SmallWidgets, AMultiImageButtonWithInstantTransitionsReachesTheStateColoursOnTheNextFrame) {
    Button* plain = MakeButton("Plain", nullptr, {0.f, 0.f}, {10.f, 10.f}, nullptr);
    (void)plain;
    Image* self = MakeImage("Button", nullptr, {0.f, 0.f}, {300.f, 120.f});
    GameObject& go = self->GetGameObject();
    self->SetColor({0.5f, 0.5f, 0.5f, 1.f});
    Image* icon = MakeImage("Icon", &go, {-100.f, 0.f}, {60.f, 60.f});
    icon->SetColor({1.f, 0.5f, 0.f, 1.f});
    Image* masked = MakeImage("Masked", &go, {100.f, 0.f}, {60.f, 60.f});
    // The mask is in place before the button component is added, and marks this child as one the
    // button must not tint.
    masked->GetGameObject().AddComponent<Mask>();
    masked->SetColor({0.f, 0.f, 1.f, 1.f});
    auto* label = MakeRect("Label", &go, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f})
                      ->GetGameObject()
                      .AddComponent<Text>();
    label->SetColor({0.2f, 0.2f, 0.2f, 0.5f});
    auto* button = go.AddComponent<UIMultipleImageButton>();
    ColorBlock colors;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.f};
    // With no fade the state colour is reached at once, so the checks can compare exact colours
    // instead of values on the way.
    colors.fadeDuration = 0.f;
    button->m_colors = colors;
    Frames(2, kDt);
    ExpectColor(icon->GetColor(), {1.f, 0.5f, 0.f, 1.f}, "normal: white times its own colour");
    ExpectColor(label->GetColor(), {0.2f, 0.2f, 0.2f, 1.f}, "labels are tinted with their alpha at 1");
    PointerDown(CenterOf(self->GetRectTransform())); // runs the frame of the press
    Frames(1, kDt);
    // The pressed colour multiplies the icon's own colour channel by channel: 1 × 0.5 = 0.5, 0.5 ×
    // 0.5 = 0.25, and 0 stays 0.
    ExpectColor(icon->GetColor(), {0.5f, 0.25f, 0.f, 1.f}, "pressed");
    ExpectColor(label->GetColor(), {0.1f, 0.1f, 0.1f, 1.f}, "pressed label, from its colour at alpha 1");
    ExpectColor(masked->GetColor(), {0.f, 0.f, 1.f, 1.f}, "an image with a mask keeps its colour");
    ExpectColor(self->GetColor(), {0.5f, 0.5f, 0.5f, 1.f}, "the button's own image is left alone");
    // Tint is separate from the colour checked above, so both are needed to show that the image on
    // the button's own object is untouched.
    ExpectColor(self->Tint(), Color::White(), "and the button does not tint it either");
    PointerUp(CenterOf(self->GetRectTransform()));
    Frames(1, kDt);
    // The pointer is released over the button and stays there, so the state after the press is
    // highlighted and not normal. The expected value comes from the colour block, whose
    // highlighted colour is left at its default.
    ExpectColor(icon->GetColor(), colors.highlightedColor * Color{1.f, 0.5f, 0.f, 1.f}, "highlighted");
}

TEST_F(SmallWidgets, AMultiImageButtonFadesOverItsFadeDuration) {
    Image* self = MakeImage("Button", nullptr, {0.f, 0.f}, {300.f, 120.f});
    Image* icon = MakeImage("Icon", &self->GetGameObject(), {0.f, 0.f}, {60.f, 60.f});
    auto* button = self->GetGameObject().AddComponent<UIMultipleImageButton>();
    button->m_colors.pressedColor = {0.f, 0.f, 0.f, 1.f};
    button->m_colors.fadeDuration = 0.5f;
    Frames(2, kDt);
    PointerDown(CenterOf(self->GetRectTransform()));
    // Together with the frame run by PointerDown this is about 0.1 s of the 0.5 s fade. The wide
    // bounds below only ask that the colour has left the start and not reached the end.
    Frames(5, kDt);
    EXPECT_GT(icon->GetColor().r, 0.05f) << "still fading";
    EXPECT_LT(icon->GetColor().r, 0.95f);
    // Thirty frames are 0.5 s, a whole fade by themselves, so the target is reached whatever had
    // passed before.
    Frames(30, kDt);
    EXPECT_NEAR(icon->GetColor().r, 0.f, 1e-4f);
}

TEST_F(SmallWidgets, ThePointerRelayRaisesDownAndUpAndStopsHoldingWhenDisabled) {
    // Counts the calls it receives. Subscriptions are made with an object and a member function,
    // and the same pair is passed again to unsubscribe.
    struct Listener {
        int downs = 0, ups = 0;
        void Down(PointerEventData&) { ++downs; }
        void Up(PointerEventData&) { ++ups; }
    } listener;
    Image* area = MakeImage("Area", nullptr, {0.f, 0.f}, {400.f, 400.f});
    auto* relay = area->GetGameObject().AddComponent<UIPointerEventHandler>();
    relay->OnPointerDownEvent.Subscribe(&listener, &Listener::Down);
    relay->OnPointerUpEvent.Subscribe(&listener, &Listener::Up);
    const Vector2 centre = CenterOf(area->GetRectTransform());
    PointerDown(centre);
    EXPECT_TRUE(relay->IsHolding());
    PointerUp(centre);
    EXPECT_FALSE(relay->IsHolding());
    EXPECT_EQ(listener.downs, 1);
    EXPECT_EQ(listener.ups, 1);
    // This press is left unreleased so that the object is disabled in the middle of a hold.
    PointerDown(centre);
    ASSERT_TRUE(relay->IsHolding());
    area->GetGameObject().SetActive(false);
    EXPECT_FALSE(relay->IsHolding()) << "no longer held once disabled";
    EXPECT_EQ(listener.ups, 1) << "without an up event";
    relay->OnPointerDownEvent.Unsubscribe(&listener, &Listener::Down);
    area->GetGameObject().SetActive(true);
    // Ends the press left open above, so that the next PointerDown is a new one. Only Down was
    // unsubscribed, so the ups are not checked again after this.
    PointerUp(centre);
    PointerDown(centre);
    EXPECT_EQ(listener.downs, 2) << "unsubscribed: the third press is not heard";
}

TEST_F(SmallWidgets, TheDragRelayPassesDragsToTheFirstHandlerAboveWhereItStarts) {
    // Two lists side by side; a button of the left one relays its drags, by its override, to the right.
    ScrollRect* lists[2] = {};
    RectTransform* contents[2] = {};
    for (int i = 0; i < 2; ++i) {
        Image* view =
            MakeImage(i == 0 ? "Left" : "Right", nullptr, {i == 0 ? -250.f : 250.f, 0.f}, {400.f, 400.f});
        lists[i] = view->GetGameObject().AddComponent<ScrollRect>();
        lists[i]->m_horizontal = false;
        // Without inertia the content stops where the drag leaves it, so its position can be
        // compared right after the release.
        lists[i]->m_inertia = false;
        // Anchor and pivot sit at the top, so the content starts at y = 0 and y grows as it is
        // dragged up. At 1200 high in a 400 high view it has 800 units to scroll, enough for the
        // drag below.
        contents[i] = MakeRect("Content", &view->GetGameObject(), {0.5f, 1.f}, {0.5f, 1.f}, {0.f, 0.f},
                               {400.f, 1200.f}, {0.5f, 1.f});
        lists[i]->m_content = contents[i];
    }
    Button* item = MakeButton("Item", &contents[0]->GetGameObject(), {0.f, -100.f}, {300.f, 100.f}, nullptr);
    auto* relay = item->GetGameObject().AddComponent<UIPropagateEvents>();
    relay->m_propagateObjectOverride = &lists[1]->GetGameObject();
    Frames(1, kDt);
    // Drags upwards in ten moves of 15 pixels. The release is at the last position, 150 pixels up,
    // so it adds no movement of its own.
    const auto drag = [&](Vector2 from) {
        PointerDown(from);
        for (int i = 1; i <= 10; ++i) {
            PointerMove(from + Vector2{0.f, 15.f * float(i)});
        }
        PointerUp(from + Vector2{0.f, 150.f});
    };
    // The pointer moves in screen pixels while anchored positions are in canvas units. With a
    // scale factor of 2, for example, 150 pixels would move the content by 75 units.
    const float scale = m_canvas->ScaleFactor();
    drag(CenterOf(*item->GetGameObject().GetComponent<RectTransform>()));
    EXPECT_NEAR(contents[1]->AnchoredPosition().y, 150.f / scale, 1.f)
        << "the override's list followed the drag";
    EXPECT_EQ(contents[0]->AnchoredPosition().y, 0.f) << "the button's own list did not";
    relay->m_propagateObjectOverride = nullptr;
    drag(CenterOf(*item->GetGameObject().GetComponent<RectTransform>()));
    EXPECT_NEAR(contents[0]->AnchoredPosition().y, 150.f / scale, 1.f) << "without one, the list above it";
    // The right list still stands where the first drag left it, so the second drag reached the
    // left list alone.
    EXPECT_NEAR(contents[1]->AnchoredPosition().y, 150.f / scale, 1.f);
}

TEST_F(SmallWidgets, TheSpaceConverterKeepsItsObjectOverAMovingWorldObject) {
    Camera* camera = testing_support::AddMainCamera({0.f, 2.f, -10.f}, {0.f, 0.f, 0.f}, Color::Black());
    GameObject* runner = GameObject::Create("Runner");
    runner->GetTransform().SetPosition({1.f, 0.f, 3.f});
    RectTransform* label = MakeRect("Name", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 50.f});
    auto* converter = label->GetGameObject().AddComponent<UISpaceConverter>();
    converter->m_target = &runner->GetTransform();
    converter->m_canvas = m_canvas;
    converter->m_offsetToTarget = {0.f, 40.f};
    for (float x : {1.f, -2.f, 0.5f}) {
        SCOPED_TRACE(x);
        runner->GetTransform().SetPosition({x, 0.f, 3.f});
        Frames(1, kDt);
        // Projected after the frame from the position the runner had during it, so the expected
        // point matches what the converter had to work with.
        const Vector3 screen = camera->WorldToScreenPoint(runner->GetTransform().Position());
        EXPECT_NEAR(label->GetTransform().Position().x, screen.x, 0.01f);
        // The offset is added to the projected point as it is, in screen pixels: the label sits 40
        // above the runner's point and has no shift in x.
        EXPECT_NEAR(label->GetTransform().Position().y, screen.y + 40.f, 0.01f);
        EXPECT_NEAR(label->ScreenRect().Center().x, screen.x, 0.01f) << "its layout keeps it there";
    }
}

TEST_F(SmallWidgets, TheScrollFixerPinsForItsDurationPlusTheFrameItElapses) {
    Image* view = MakeImage("View", nullptr, {0.f, 0.f}, {400.f, 400.f});
    auto* scroll = view->GetGameObject().AddComponent<ScrollRect>();
    scroll->m_vertical = false;
    scroll->m_inertia = false;
    // The content is 1600 wide in a 400 wide view, which leaves 1200 to scroll. The pinned 0.75
    // and the competing 0.25 are therefore 600 units apart and cannot be confused.
    RectTransform* content = MakeRect("Content", &view->GetGameObject(), {0.f, 0.5f}, {0.f, 0.5f}, {0.f, 0.f},
                                      {1600.f, 400.f}, {0.f, 0.5f});
    scroll->m_content = content;
    auto* fixer = view->GetGameObject().AddComponent<AutoScrollFixer>();
    fixer->m_horizontalNormalizedPosition = 0.75f;
    Frames(1);
    fixer->StartFix();
    const double dt = 0.02;
    int pinned = 0;
    for (int frame = 0; frame < 12; ++frame) {
        scroll->SetNormalizedPosition({0.25f, 0.f}); // something else moves it every frame
        Frames(1, dt);
        if (std::abs(scroll->NormalizedPosition().x - 0.75f) < 1e-4f) {
            // The two counters agree only if all earlier frames were pinned too. A late start or a
            // gap would make pinned fall behind frame.
            EXPECT_EQ(pinned, frame) << "pinned from the start, without a gap";
            ++pinned;
        }
    }
    // Five frames of 0.02 s make up 0.1 s and one more is still pinned, giving 6. In the other 6
    // of the 12 frames the competing 0.25 stands.
    EXPECT_EQ(pinned, 6) << "0.1 s of 0.02 s frames, and the frame in which it elapsed";
    EXPECT_FALSE(fixer->IsFixing());
}

TEST_F(SmallWidgets, TheTextureOffsetGrowsWithUnscaledTime) {
    auto* image = MakeRect("Pattern", nullptr, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f})
                      ->GetGameObject()
                      .AddComponent<RawImage>();
    auto* scrolling = image->GetGameObject().AddComponent<UITextureScrolling>();
    scrolling->m_offsetVelocity = {0.5f, -0.25f};
    // With scaled time stopped, only unscaled time can move the texture.
    Time::SetTimeScale(0.f);
    Frames(121, kDt);
    // The offset drawn is the one before the frame's advance: 120 frames' worth.
    const Vector2 offset = image->MaterialForRendering().MainTextureOffset();
    // 120 frames are 2 s, so x is 0.5 × 2 = 1 and y is -0.25 × 2 = -0.5. An offset wrapped into
    // the range from 0 to 1 would show x as 0.
    EXPECT_NEAR(offset.x, 1.f, 1e-3f) << "no wrapping";
    EXPECT_NEAR(offset.y, -0.5f, 1e-3f);
    EXPECT_NEAR(image->DrawnUvRect().x, 1.f, 1e-3f);
    // The component's own offset already includes the last frame's advance, so it counts 121
    // frames, about 1.008, one step ahead of what was drawn.
    EXPECT_NEAR(scrolling->CurrentOffset().x, 0.5f * 121.f / 60.f, 1e-3f);
}
