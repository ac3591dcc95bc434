// The cached layout: what marks a rectangle dirty, that a change is seen at once by the laid-out
// rectangle and the hit test of the same frame, and that an unchanged frame lays nothing out again.
#include "UITestSupport.h"

#include "engine/core/Lifetime.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/ui/UIRenderer.h"

#include <functional>
#include <optional>

using namespace engine;
using testing_support::UIFixture;

namespace {

class LayoutCacheTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // At 1080 × 1920 a canvas unit is a pixel: the panel's bottom-left is at (340, 760).
        panel = MakeRect("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
        child = MakeRect("Child", &panel->GetGameObject(), {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0});
        childImage = child->GetGameObject().AddComponent<Image>();
        other = MakeRect("Other", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, -600}, {100, 100});
        Frames(1);
    }

    RectTransform* panel = nullptr;
    RectTransform* child = nullptr;
    RectTransform* other = nullptr;
    Image* childImage = nullptr;
};

void ExpectRect(const Rect& r, const Rect& expected) {
    EXPECT_NEAR(r.x, expected.x, 0.01f);
    EXPECT_NEAR(r.y, expected.y, 0.01f);
    EXPECT_NEAR(r.width, expected.width, 0.01f);
    EXPECT_NEAR(r.height, expected.height, 0.01f);
}

} // namespace

TEST_F(LayoutCacheTest, EveryChangeMarksWhatItMovesAndIsSeenInTheSameFrame) {
    struct Case {
        const char* name;
        std::function<void()> change;
        Rect expected; // the child's screen rectangle afterwards
        /// Dirty flags of panel, child and other right after the change (unset: found when read).
        std::optional<std::array<bool, 3>> dirty;
    };
    const Case cases[] = {
        {"parent size",
         [this] {
             panel->SetSizeDelta({600, 400});
         },
         {250, 780, 100, 50},
         std::array{false, true, false}},
        {"parent position",
         [this] {
             panel->SetAnchoredPosition({100, 0});
         },
         {450, 780, 100, 50},
         std::array{false, true, false}},
        {"own position",
         [this] {
             child->SetAnchoredPosition({30, 40});
         },
         {370, 800, 100, 50},
         std::array{false, false, false}},
        {"own anchors",
         [this] {
             child->SetAnchorMin({0.5f, 0.5f});
             child->SetAnchorMax({0.5f, 0.5f});
         },
         {550, 980, 100, 50},
         std::array{false, false, false}},
        {"own pivot",
         [this] {
             child->SetPivot({1, 1});
         },
         {250, 730, 100, 50},
         std::array{false, false, false}},
        {"own size",
         [this] {
             child->SetSizeDelta({200, 100});
         },
         {350, 780, 200, 100},
         std::array{false, false, false}},
        {"stretched",
         [this] { child->StretchToParent(); },
         {340, 760, 400, 400},
         std::array{false, false, false}},
        {"field written, then applied",
         [this] {
             child->m_sizeDelta = {200, 100};
             child->ApplyLayout();
         },
         {350, 780, 200, 100},
         std::array{false, false, false}},
        {"new parent",
         [this] { child->GetTransform().SetParent(&other->GetTransform(), false); },
         {200, 330, 100, 50},
         std::nullopt},
        {"screen size", [] { Screen::SetSize(540, 960); }, {175, 390, 50, 25}, std::nullopt},
        {"canvas scale",
         [this] {
             m_canvas->m_scaleMode = ScaleMode::ConstantPixelSize;
             m_canvas->m_scaleFactor = 2.f;
         },
         {160, 600, 200, 100},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The hit test has laid the canvas out in this frame already.
        ASSERT_EQ(EventSystem::RaycastTopmost({360, 790}), childImage);
        c.change();
        if (c.dirty) {
            EXPECT_EQ(panel->IsLayoutDirty(), (*c.dirty)[0]);
            EXPECT_EQ(child->IsLayoutDirty(), (*c.dirty)[1]);
            EXPECT_EQ(other->IsLayoutDirty(), (*c.dirty)[2]);
        }
        const Vector2 centre{c.expected.x + c.expected.width * 0.5f, c.expected.y + c.expected.height * 0.5f};
        EXPECT_EQ(EventSystem::RaycastTopmost(centre), childImage) << "the hit test of the same frame";
        ExpectRect(child->ScreenRect(), c.expected);
        OverlayDrawList list;
        UIRenderer::Instance().BuildOverlay(list, Screen::Width(), Screen::Height());
        ASSERT_EQ(list.Commands().size(), 1u);
        ASSERT_EQ(list.Vertices().size(), 4u);
        EXPECT_NEAR(list.Vertices()[0].position.x, c.expected.x, 0.01f) << "what is drawn";
    }
}

TEST_F(LayoutCacheTest, AFieldWrittenDirectlyTakesEffectAtTheNextLayoutPass) {
    child->m_anchoredPosition = {60, 70, 0};
    Frames(1);
    EXPECT_FALSE(child->IsLayoutDirty());
    ExpectRect(child->LaidOutScreenRect(), {400, 830, 100, 50});
    EXPECT_EQ(EventSystem::RaycastTopmost({450, 850}), childImage);
}

TEST_F(LayoutCacheTest, AnUnchangedFrameLaysNothingOutAgain) {
    const uint64_t panelVersion = panel->GetTransform().Version();
    const uint64_t childVersion = child->GetTransform().Version();
    Frames(2);
    OverlayDrawList list;
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    EXPECT_EQ(panel->GetTransform().Version(), panelVersion);
    EXPECT_EQ(child->GetTransform().Version(), childVersion);

    // A change to one tree leaves the other alone.
    const uint64_t otherVersion = other->GetTransform().Version();
    panel->SetSizeDelta({500, 500});
    Frames(1);
    EXPECT_EQ(other->GetTransform().Version(), otherVersion);
    EXPECT_FALSE(other->IsLayoutDirty());
    ExpectRect(child->LaidOutScreenRect(), {300, 730, 100, 50});
}

TEST_F(LayoutCacheTest, RectanglesAddedOrDestroyedInTheChainAreFollowed) {
    // An object without a rectangle between the panel and a label: the label is a root of its own
    // until the object gains one.
    GameObject* holder = GameObject::Create("Holder", &panel->GetTransform());
    RectTransform* label = MakeRect("Label", holder, {0, 0}, {0, 0}, {0, 0}, {80, 40}, {0, 0});
    EXPECT_EQ(label->ParentRect(), nullptr);
    EXPECT_EQ(label->Size(), (Vector2{80, 40}));
    auto* holderRect = holder->AddComponent<RectTransform>();
    holderRect->StretchToParent();
    EXPECT_EQ(label->ParentRect(), holderRect);
    Frames(1);
    ExpectRect(label->LaidOutScreenRect(), {340, 760, 80, 40});

    // The label moved out before its holder goes: it follows the canvas from then on.
    label->GetTransform().SetParent(&m_canvasObject->GetTransform(), false);
    DestroyImmediate(holder);
    EXPECT_EQ(label->ParentRect(), &m_canvas->GetRectTransform());
    ExpectRect(label->ScreenRect(), {0, 0, 80, 40});
}
