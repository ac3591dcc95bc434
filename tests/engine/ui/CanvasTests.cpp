// The UI canvas: rectangle layout under the scaler, pointer dispatch to the topmost target,
// masks, the draw list, labels and the simple controls.
#include "UITestSupport.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Screen.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRenderer.h"

#include <cmath>

using namespace engine;
using testing_support::UIFixture;

namespace {

// Lays out rectangles on a canvas, sends pointer events at chosen pixels and inspects the overlay
// draw list, comparing each with pixel positions worked out by hand. The fixture's helpers create
// the objects and simulate the pointer; small recorder components count the events that reach
// them. Pixel coordinates start at the bottom left, and on the 1080 by 1920 screen most tests
// assume, the centre is (540, 960). Layout, hit testing and drawing share the same rectangles and
// order, so tests often check one through another. This helper compares a rectangle with a
// tolerance of a hundredth of a pixel.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

// Counts the drag events that arrive and keeps the latest pointer position, so a test can tell
// whether a drag began, went on after leaving the object, and ended.
class DragRecorder final : public Behaviour,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
    ENGINE_COMPONENT(DragRecorder, Behaviour)
public:
    void OnBeginDrag(PointerEventData&) override { ++begins; }
    void OnDrag(PointerEventData& e) override {
        ++drags;
        last = e.position;
    }
    void OnEndDrag(PointerEventData&) override { ++ends; }
    int begins = 0, drags = 0, ends = 0;
    Vector2 last{0.f};
};

// Counts crossings of the object's edge, one counter for each direction.
class HoverRecorder final : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler {
    ENGINE_COMPONENT(HoverRecorder, Behaviour)
public:
    void OnPointerEnter(PointerEventData&) override { ++enters; }
    void OnPointerExit(PointerEventData&) override { ++exits; }
    int enters = 0, exits = 0;
};

} // namespace

TEST_F(UIFixture, LayoutFollowsAnchorsPivotsAndTheScaler) {
    struct Case {
        int width, height;
        float scale; // expected screen pixels per canvas unit
    };
    // The last case has different ratios for width (0.667) and height (0.833). The canvas takes
    // their geometric mean, about 0.745, halfway between the two on a logarithmic scale.
    const Case cases[] = {
        {1080, 1920, 1.f},
        {540, 960, 0.5f},
        {1440, 2560, 4.f / 3.f},
        {720, 1600, std::sqrt((720.f / 1080.f) * (1600.f / 1920.f))}, // taller than the reference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        const float s = c.scale;
        EXPECT_NEAR(m_canvas->ScaleFactor(), s, 1e-4f);
        const float W = float(c.width), H = float(c.height);
        // A title hanging from the top centre, 50 units down.
        RectTransform* title =
            MakeRect("Title", nullptr, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -50.f}, {600.f, 200.f}, {0.5f, 1.f});
        // Anchor and pivot are both at the top centre, so the top edge lies 50 units below the
        // screen's top and the bottom edge another 200 below that: H - 250 * s.
        ExpectRect(title->ScreenRect(), W / 2 - 300 * s, H - 250 * s, 600 * s, 200 * s);
        // A panel stretched over the canvas with a 50 unit margin, and a child in its bottom-left.
        RectTransform* panel =
            MakeRect("Panel", nullptr, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {-100.f, -100.f});
        // With anchors spread over the parent, the size is an addition to the parent's size.
        // Adding -100 leaves 50 units free on each side.
        ExpectRect(panel->ScreenRect(), 50 * s, 50 * s, W - 100 * s, H - 100 * s);
        RectTransform* corner = MakeRect("Corner", &panel->GetGameObject(), {0.f, 0.f}, {0.f, 0.f},
                                         {10.f, 20.f}, {100.f, 40.f}, {0.f, 0.f});
        // The child's offset counts from the panel's corner and not the screen's: 50 + 10 across
        // and 50 + 20 up.
        ExpectRect(corner->ScreenRect(), 60 * s, 70 * s, 100 * s, 40 * s);
        EXPECT_NEAR(corner->GetTransform().Position().x, 60 * s, 0.01f)
            << "the pivot's world position is in pixels";
        // Scale of the object itself scales around its pivot.
        corner->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
        // The pivot is the bottom-left corner, so doubling leaves x and y alone and grows the
        // rectangle to the right and upwards.
        ExpectRect(corner->ScreenRect(), 60 * s, 70 * s, 200 * s, 80 * s);
        // Removed at once, so that the next screen size starts with an empty canvas. The corner is
        // a child of the panel and needs no entry of its own.
        for (GameObject* go : {&title->GetGameObject(), &panel->GetGameObject()}) {
            DestroyImmediate(go);
        }
    }
}

TEST_F(UIFixture, ClicksGoToTheTopmostTargetOnly) {
    int bottom = 0, top = 0;
    MakeButton("Bottom", nullptr, {0, 0}, {400, 400}, &bottom);
    Button* topButton = MakeButton("Top", nullptr, {100, 0}, {400, 400}, &top);
    // The buttons span 340 to 740 and 440 to 840 in x. A click at 690 hits both, one at 390 only
    // the lower button.
    const Vector2 overlap{540 + 150, 960};
    const Vector2 bottomOnly{540 - 150, 960};

    Click(overlap);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 0);
    Click(bottomOnly);
    EXPECT_EQ(bottom, 1);

    // A non-interactable button still catches the pointer: nothing below reacts either.
    topButton->SetInteractable(false);
    // Neither count changes: the disabled button takes the click and does nothing with it.
    Click(overlap);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 1);

    // Sibling order is drawing order: moving the top button first puts it below.
    topButton->SetInteractable(true);
    topButton->GetTransform().SetSiblingIndex(0);
    Click(overlap);
    EXPECT_EQ(bottom, 2);
    EXPECT_EQ(top, 1);

    // A graphic that is no raycast target lets the pointer through.
    topButton->GetTransform().SetAsLastSibling();
    // Differs from disabling the button: the graphic is still drawn on top but is skipped when
    // looking for a target.
    topButton->TargetGraphic()->SetRaycastTarget(false);
    Click(overlap);
    EXPECT_EQ(bottom, 3);
}

TEST_F(UIFixture, PressInsideReleaseOutsideIsNoClickButDragsReachTheDragHandler) {
    int clicks = 0;
    Button* button = MakeButton("Button", nullptr, {0, 0}, {200, 200}, &clicks);
    // On the same object as the button, so one press can turn into a click, a drag or both.
    auto* drag = button->GetGameObject().AddComponent<DragRecorder>();
    const Vector2 inside = CenterOf(*button->GetComponent<RectTransform>());
    // The button reaches 100 units from its centre, so 500 is far outside.
    const Vector2 outside = inside + Vector2{500.f, 0.f};

    PointerDown(inside);
    EXPECT_TRUE(button->IsPressed());
    PointerMove(inside + Vector2{3.f, 0.f});
    EXPECT_EQ(drag->begins, 0) << "below the drag threshold";
    PointerMove(outside);
    EXPECT_EQ(drag->begins, 1);
    EXPECT_GE(drag->drags, 1);
    // The drag stays with the object that was pressed, even when the pointer is no longer over it.
    EXPECT_EQ(drag->last, outside);
    PointerUp(outside);
    EXPECT_EQ(drag->ends, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsPressed());

    // Moving within the button and releasing on it is still a click.
    PointerDown(inside);
    // 40 units pass the drag threshold but stay within the button's half width of 100. The gesture
    // counts as a drag and a click, which is why the drag count rises to 2 below.
    PointerMove(inside + Vector2{40.f, 0.f});
    PointerUp(inside + Vector2{40.f, 0.f});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drag->ends, 2);
}

TEST_F(UIFixture, EnterAndExitFollowThePointerAndTintTheButton) {
    Button* button = MakeButton("Button", nullptr, {0, 0}, {200, 200}, nullptr);
    auto* hover = button->GetGameObject().AddComponent<HoverRecorder>();
    const Vector2 inside = CenterOf(*button->GetComponent<RectTransform>());
    PointerMove(inside);
    EXPECT_EQ(hover->enters, 1);
    EXPECT_TRUE(button->IsHighlighted());
    // The state is shown by a tint kept apart from the graphic's own colour, so going back to
    // another state needs no saved colour.
    EXPECT_EQ(button->TargetGraphic()->Tint(), button->m_colors.highlightedColor);
    PointerDown(inside);
    EXPECT_EQ(button->TargetGraphic()->Tint(), button->m_colors.pressedColor);
    EXPECT_EQ(button->TargetGraphic()->GetColor(), Color::White()) << "the tint leaves the colour alone";
    PointerUp(inside);
    // Near the screen's corner, far from the button in the middle.
    PointerMove({5, 5});
    EXPECT_EQ(hover->exits, 1);
    button->SetInteractable(false);
    EXPECT_EQ(button->TargetGraphic()->Tint(), button->m_colors.disabledColor);
}

TEST_F(UIFixture, MasksClipHitsAndDrawing) {
    Image* maskImage = MakeImage("Mask", nullptr, {0, 0}, {200, 200});
    maskImage->GetGameObject().AddComponent<Mask>();
    int clicks = 0;
    // The child's centre lies 150 to the right, so it spans 590 to 790 while the mask ends at 640.
    // Only the strip from 590 to 640 is visible and clickable.
    Button* child = MakeButton("Child", &maskImage->GetGameObject(), {150, 0}, {200, 200}, &clicks);
    (void)child;
    Click({540 + 90, 960}); // inside both
    EXPECT_EQ(clicks, 1);
    Click({540 + 200, 960}); // on the child, outside the mask
    EXPECT_EQ(clicks, 1);

    OverlayDrawList list;
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    // One command for the mask's image and one for the child, parent first. They cannot be merged
    // because their clips differ.
    ASSERT_EQ(list.Commands().size(), 2u);
    // The clip is the mask's rectangle in pixels: 540 - 100 and 960 - 100, 200 on each side.
    ExpectRect(list.Commands()[1].clip, 440, 860, 200, 200);
    // A clip of zero width stands for no clipping at all, not for clipping everything away.
    EXPECT_EQ(list.Commands()[0].clip.width, 0.f) << "the mask's own graphic is not clipped";
}

TEST_F(UIFixture, DrawListFollowsCanvasOrderAndActivity) {
    Image* a = MakeImage("A", nullptr, {0, 0}, {100, 100});
    a->SetColor({1, 0, 0, 1});
    GameObject* other = GameObject::Create("Front");
    auto* front = other->AddComponent<Canvas>();
    // Both canvases cover the same pixels, so the sorting order alone decides: 5 here against 1
    // for the fixture's canvas, which is therefore drawn first.
    front->m_sortingOrder = 5;
    auto* rt = MakeRect("B", other, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    rt->GetGameObject().AddComponent<Image>()->SetColor({0, 0, 1, 1});
    m_canvas->m_sortingOrder = 1;

    OverlayDrawList list;
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    // Each image is one quad of four vertices: 0 to 3 belong to the first canvas and 4 to 7 to the
    // front one.
    ASSERT_EQ(list.Vertices().size(), 8u);
    EXPECT_EQ(list.Vertices()[0].color, list.Vertices()[1].color);
    EXPECT_NE(list.Vertices()[0].color, list.Vertices()[4].color)
        << "red first, the front canvas's blue last";
    // What is drawn last is hit first, so the pointer finds the front image.
    EXPECT_EQ(EventSystem::RaycastTopmost({540, 960}), rt->GetComponent<Graphic>());

    a->GetGameObject().SetActive(false);
    // Emptied before it is used again, so that the count below covers the second build only.
    list.Clear();
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    EXPECT_EQ(list.Vertices().size(), 4u);
}

TEST_F(UIFixture, FilledImagesShowTheirFraction) {
    Image* bar = MakeImage("Bar", nullptr, {0, 0}, {400, 100});
    bar->m_type = ImageType::Filled;
    bar->SetFillAmount(0.25f);
    Rect area, uv;
    // Only computes the part to draw and the matching part of the texture, returned through the
    // last two arguments. A quarter of 400 is 100.
    bar->DrawnArea({0, 0, 400, 100}, area, uv);
    ExpectRect(area, 0, 0, 100, 100);
    // The texture coordinates shrink together with the area, so the image is cropped rather than
    // squeezed.
    ExpectRect(uv, 0, 0, 0.25f, 1);
    // Origin 1 fills from the far end, so the drawn quarter starts at 400 - 100 = 300.
    bar->m_fillOrigin = 1;
    bar->DrawnArea({0, 0, 400, 100}, area, uv);
    ExpectRect(area, 300, 0, 100, 100);
    bar->m_fillMethod = FillMethod::Vertical;
    bar->m_fillOrigin = 0;
    bar->DrawnArea({0, 0, 400, 100}, area, uv);
    // Vertically the same quarter is taken from the height: 100 * 0.25 = 25, starting at the
    // bottom.
    ExpectRect(area, 0, 0, 400, 25);
    // Amounts beyond the range are clamped, here from 3 to 1.
    bar->SetFillAmount(3.f);
    EXPECT_EQ(bar->FillAmount(), 1.f);
}

TEST_F(UIFixture, TogglesNotifyUnlessAskedNotTo) {
    auto* rt = MakeRect("Toggle", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    rt->GetGameObject().AddComponent<Image>();
    auto* toggle = rt->GetGameObject().AddComponent<Toggle>();
    auto* check = MakeImage("Check", &rt->GetGameObject(), {0, 0}, {50, 50});
    // The toggle enables and disables this graphic to show its state.
    toggle->m_graphic = check;
    int notified = 0;
    toggle->m_onValueChanged.AddListener([&] { ++notified; });
    // The toggle starts switched on, so the first click turns it off and hides the check mark.
    Click({540, 960});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(check->Enabled());
    EXPECT_EQ(notified, 1);
    // Updates the state and the check mark but leaves the listeners out, as the unchanged count
    // shows.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check->Enabled());
    EXPECT_EQ(notified, 1);
    toggle->SetIsOn(true);
    EXPECT_EQ(notified, 1) << "no change, no notification";
    toggle->SetIsOn(false);
    EXPECT_EQ(notified, 2);
}

TEST(RichText, TagsBecomeRuns) {
    const Color white = Color::White();
    // The arguments after the text are the style outside all tags: not bold, not italic, white,
    // size 10. Each change of style starts a new run.
    auto runs = Text::ParseRichText("a<b>b<i>c</i></b><color=#ff000080>d</color><size=20>e</size>", false,
                                    false, white, 10);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_TRUE(runs[1].bold && !runs[1].italic);
    // Inner tags add to the outer style, so the nested letter is both bold and italic.
    EXPECT_TRUE(runs[2].bold && runs[2].italic);
    EXPECT_NEAR(runs[3].color.r, 1.f, 1e-6f);
    EXPECT_NEAR(runs[3].color.g, 0.f, 1e-6f);
    // The last two hex digits are the alpha: 80 is 128 of 255.
    EXPECT_NEAR(runs[3].color.a, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(runs[4].size, 20);
    EXPECT_EQ(runs[4].text, "e");

    // Unknown, malformed and unmatched tags stay as written.
    runs = Text::ParseRichText("<u>x</u> <color=red>y</b> 1 < 2", false, false, white, 10);
    // Text whose tags are all rejected is not split, so everything stays in a single run.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<u>x</u> <color=red>y</b> 1 < 2");
}

TEST_F(UIFixture, LabelsRasteriseWrapAndShrinkToFit) {
    // Glyph sizes come from a font on the machine, so without one the test is skipped and not
    // failed.
    if (!Text::FontAvailable()) {
        GTEST_SKIP() << "no sans font installed";
    }
    auto* rt = MakeRect("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
    auto* label = rt->GetGameObject().AddComponent<Text>();
    label->SetText("LEVEL 1");
    label->m_fontSize = 40;
    label->m_alignment = TextAnchor::MiddleCenter;
    const Rect screen = rt->ScreenRect();
    const Text::Rendered& one = label->Render(screen, 1.f);
    ASSERT_TRUE(one.texture);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_GT(one.texture->Width(), 60);
    // With middle-centre alignment the text's area shares its centre with the box; a pixel of
    // slack allows for rounding to whole pixels.
    EXPECT_NEAR(one.area.Center().x, screen.Center().x, 1.f);
    EXPECT_NEAR(one.area.Center().y, screen.Center().y, 1.f);
    // Some pixels are opaque ink.
    int ink = 0;
    // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 visits the
    // alpha values only.
    for (size_t i = 3; i < one.texture->RawPixels().size(); i += 4) {
        ink += one.texture->RawPixels()[i] > 200;
    }
    EXPECT_GT(ink, 50);
    // Twice the pixel scale, twice the texture.
    const int width1 = one.texture->Width();
    // Glyphs are rounded to pixels at each scale separately, so the doubled width may be off by a
    // few pixels.
    EXPECT_NEAR(label->Render(screen, 2.f).texture->Width(), 2 * width1, 4);

    label->SetText("one two three four five six seven eight");
    EXPECT_GT(label->Render(screen, 1.f).lineCount, 1);
    // Lines break so that each stays within the 400 units of the box, which are pixels at scale 1.
    EXPECT_LE(label->Render(screen, 1.f).texture->Width(), 400);

    label->m_fontSize = 80;
    EXPECT_GT(label->Render(screen, 1.f).texture->Height(), 100) << "too tall at 80";
    // From here on the size is searched between the two limits. Landing strictly between them
    // shows that it was chosen to fit the height of 100 and not taken from either limit.
    label->m_autoSize = true;
    label->m_maxSize = 80;
    label->m_minSize = 10;
    const Text::Rendered& fitted = label->Render(screen, 1.f);
    EXPECT_LT(fitted.fontSize, 80);
    EXPECT_GT(fitted.fontSize, 10);
    EXPECT_LE(fitted.texture->Height(), 100);

    OverlayDrawList list;
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    // The label is the only graphic on the canvas, so it alone yields a command.
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_TRUE(list.Commands()[0].texture);
}

TEST_F(UIFixture, BestFitShrinksAWordWiderThanTheBox) {
    if (!Text::FontAvailable()) {
        GTEST_SKIP() << "no sans font installed";
    }
    auto* rt = MakeRect("Title", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {390, 60});
    auto* label = rt->GetGameObject().AddComponent<Text>();
    label->SetText("Verbindungsfehlermeldung");
    label->m_fontSize = 35;
    label->m_fontStyle = FontStyle::Bold;
    label->m_autoSize = true;
    label->m_minSize = 15;
    label->m_maxSize = 35;
    const Rect screen = rt->ScreenRect();
    struct Case {
        bool wrapping;
        std::string text;
    };
    // One word, and a long word among short ones: wrapping cannot break inside a word either way.
    const Case cases[] = {{true, "Verbindungsfehlermeldung"},
                          {false, "Verbindungsfehlermeldung"},
                          {true, "Eine Verbindungsfehlermeldung"}};
    // The same label goes through all cases, so a change of text or wrapping also has to lead to a
    // new fit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.wrapping ? " (wrapping)" : ""));
        label->m_wrapping = c.wrapping;
        label->SetText(c.text);
        const Text::Rendered& fitted = label->Render(screen, 1.f);
        ASSERT_TRUE(fitted.texture);
        // The word at 35 is wider than the 390 units of the box, so the size has to come down even
        // though the height alone would allow it.
        EXPECT_LT(fitted.fontSize, 35);
        EXPECT_GT(fitted.fontSize, 15) << "the largest size that fits, not the smallest";
        EXPECT_LE(fitted.texture->Width(), 390);
        EXPECT_LE(fitted.texture->Height(), 60);
        // The area may stick out by one pixel on either side through rounding.
        EXPECT_GE(fitted.area.x, screen.x - 1.f);
        EXPECT_LE(fitted.area.XMax(), screen.XMax() + 1.f);
    }
    // Too long even at the minimum size: drawn at the minimum, the rest overflows.
    label->m_wrapping = true;
    label->SetText("Verbindungsfehlermeldungsverbindungsfehlermeldungsverbindungsfehler");
    // The minimum wins over fitting: the size stops at 15 and the text is allowed to leave the
    // box.
    EXPECT_EQ(label->Render(screen, 1.f).fontSize, 15);
}

TEST_F(UIFixture, ALabelScalesWithItsObjectWithoutBeingLaidOutAgain) {
    if (!Text::FontAvailable()) {
        GTEST_SKIP() << "no sans font installed";
    }
    RectTransform* window = MakeRect("Window", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    // Stretched over its parent with no size of its own, so the label's box is the whole window
    // and follows its scale.
    RectTransform* rt = MakeRect("Label", &window->GetGameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* label = rt->GetGameObject().AddComponent<Text>();
    label->SetText("CONTINUE");
    label->m_fontSize = 80;
    label->m_wrapping = false;
    label->m_alignment = TextAnchor::MiddleCenter;
    // Builds the draw list afresh and returns the texture of its first command with the bounding
    // box of all vertices, which is where the text really lands on screen.
    auto drawn = [&] {
        OverlayDrawList list;
        UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
        EXPECT_EQ(list.Commands().size(), 1u);
        // Starting from reversed extremes lets the first vertex set all four bounds.
        float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
        for (const auto& v : list.Vertices()) {
            xMin = std::min(xMin, v.position.x);
            xMax = std::max(xMax, v.position.x);
            yMin = std::min(yMin, v.position.y);
            yMax = std::max(yMax, v.position.y);
        }
        return std::make_pair(list.Commands().empty() ? nullptr : list.Commands()[0].texture.get(),
                              Rect{xMin, yMin, xMax - xMin, yMax - yMin});
    };
    const auto [texture, full] = drawn();
    ASSERT_NE(texture, nullptr);
    const Rect box = rt->ScreenRect();
    // Half way through a window's pop-in: the text is half as large, centred where its box is.
    window->GetTransform().SetLocalScale({0.5f, 0.5f, 1.f});
    const auto [halfTexture, half] = drawn();
    // The label was not rendered again for the smaller scale. Doing so would produce another
    // texture and could break lines differently during an animation.
    EXPECT_EQ(halfTexture, texture) << "the same texture, drawn smaller";
    EXPECT_NEAR(half.width, full.width * 0.5f, 1.f);
    EXPECT_NEAR(half.height, full.height * 0.5f, 1.f);
    // Read again because the box has shrunk together with the window.
    const Rect halfBox = rt->ScreenRect();
    EXPECT_NEAR(halfBox.width, box.width * 0.5f, 0.01f);
    EXPECT_NEAR(half.Center().x, halfBox.Center().x, 1.f);
    EXPECT_NEAR(half.Center().y, halfBox.Center().y, 1.f);
    EXPECT_LE(half.width, halfBox.width) << "it fits its shrunken box as it fits its box";
    // Scaled to nothing: nothing drawn, and no failure.
    window->GetTransform().SetLocalScale({0.f, 0.f, 1.f});
    // A scale of 0 leaves a box without area, so the label has to drop out before any division by
    // its size.
    OverlayDrawList list;
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    EXPECT_TRUE(list.Commands().empty());
}

TEST_F(UIFixture, ScreenMatchModesKeepTheReferenceInsideOrCoverIt) {
    struct Case {
        int width, height;
        ScreenMatchMode mode;
        float scale; // expected screen pixels per canvas unit
    };
    // Expand takes the smaller of the two ratios and Shrink the larger. For 1280 by 720 they are
    // 1.185 and 0.375, so Expand gives 0.375 and Shrink 1.185.
    const Case cases[] = {
        {540, 960, ScreenMatchMode::Expand, 0.5f},            // the reference's own shape: no difference
        {1280, 720, ScreenMatchMode::Expand, 720.f / 1920.f}, // landscape: the height decides
        {800, 800, ScreenMatchMode::Expand, 800.f / 1920.f},
        {360, 1000, ScreenMatchMode::Expand, 360.f / 1080.f}, // narrower than the reference: the width
        {1280, 720, ScreenMatchMode::Shrink, 1280.f / 1080.f},
        {360, 1000, ScreenMatchMode::Shrink, 1000.f / 1920.f},
    };
    for (const Case& c : cases) {
        // Uses the mode's value as an index to find its name, which holds while the entries are
        // listed in the order of their values from 0.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     EnumEntriesOf(c.mode)[size_t(c.mode)].name);
        Screen::SetSize(c.width, c.height);
        m_canvas->m_screenMatchMode = c.mode;
        EXPECT_NEAR(m_canvas->ScaleFactor(), c.scale, 1e-5f);
        // The canvas size is the screen in canvas units: 1280 by 720 at a scale of 0.375 is about
        // 3413 by 1920.
        const Vector2 size = m_canvas->CanvasSize();
        if (c.mode == ScreenMatchMode::Expand) {
            // Every rectangle laid out inside 1080 × 1920 units around the centre is on screen.
            EXPECT_GE(size.x, 1080.f - 0.01f);
            EXPECT_GE(size.y, 1920.f - 0.01f);
            // One side matches the reference exactly; otherwise the scale would be smaller than it
            // needs to be.
            EXPECT_TRUE(std::abs(size.x - 1080.f) < 0.01f || std::abs(size.y - 1920.f) < 0.01f);
        } else {
            // Shrink is the opposite bound: the same screen gives 1080 by 607.5, so part of the
            // reference area falls outside.
            EXPECT_LE(size.x, 1080.f + 0.01f);
            EXPECT_LE(size.y, 1920.f + 0.01f);
        }
    }
}

TEST_F(UIFixture, EventTriggerReportsPressesOnItsObject) {
    auto* rt = MakeRect("Background", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* image = rt->GetGameObject().AddComponent<Image>();
    // Fully transparent, to show that hits depend on the rectangle and not on visible pixels.
    image->SetColor(Color::Clear());
    auto* trigger = rt->GetGameObject().AddComponent<EventTrigger>();
    int downs = 0;
    trigger->m_onPointerDown.AddListener([&] { ++downs; });
    int clicks = 0;
    // Created after the background, so it lies on top of it and covers 490 to 590 in x.
    MakeButton("Button", nullptr, {0, 0}, {100, 100}, &clicks);
    Click({10, 10});
    EXPECT_EQ(downs, 1) << "an invisible image still catches the pointer";
    Click({540, 960});
    // The button takes the press. The background beneath it is a sibling and not a parent, so its
    // trigger hears nothing.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);
}
