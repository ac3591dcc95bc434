// Canvas-space helpers and the safe area: screen rectangles of UI rectangles, point tests,
// touch positions, and anchors fitted to the device's safe area.
#include "../../engine/ui/UITestSupport.h"

#include "engine/core/Debug.h"
#include "engine/core/Screen.h"
#include "helpers/HelperFunctions.h"
#include "helpers/ui/UISafeArea.h"

#include <vector>

using namespace engine;
using namespace helpers;
using testing_support::UIFixture;

TEST_F(UIFixture, ScreenRectanglesOfUIRectangles) {
    RectTransform* rt = MakeRect("Box", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    // Top-left origin, y down: the top edge is 1010 px up a 1920 px screen.
    const Rect r = HelperFunctions::GetRect(*rt);
    EXPECT_FLOAT_EQ(r.x, 440.f);
    EXPECT_FLOAT_EQ(r.y, 910.f);
    EXPECT_FLOAT_EQ(r.width, 200.f);
    EXPECT_FLOAT_EQ(r.height, 100.f);
    // World scale counts; the pivot places it.
    rt->SetPivot({0.f, 1.f});
    rt->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    const Rect scaled = HelperFunctions::GetRect(*rt);
    EXPECT_FLOAT_EQ(scaled.x, 540.f);
    EXPECT_FLOAT_EQ(scaled.y, 960.f);
    EXPECT_FLOAT_EQ(scaled.width, 400.f);
    EXPECT_FLOAT_EQ(scaled.height, 200.f);

    struct Case {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{{541, 959}, true},  {{540, 960}, true},  {{940, 760}, true},
                          {{941, 800}, false}, {{600, 759}, false}, {{539, 900}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::IsScreenPositionInRectangleBounds(c.point, *rt), c.inside)
            << ToString(c.point);
    }
}

TEST_F(UIFixture, PointTestsFollowTheRectangleAsDrawn) {
    // A rectangle centred on the screen (540, 960) under a parent that may stretch it.
    RectTransform* parent = MakeRect("Parent", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    RectTransform* rt =
        MakeRect("Box", &parent->GetGameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    struct Probe {
        Vector2 point;
        bool inside;
    };
    struct Case {
        const char* name;
        Vector2 size;
        Vector3 eulerDegrees; ///< x tilts, z turns in the screen's plane
        Vector3 scale;
        Vector3 parentScale;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"upright",
         {200, 200},
         {0, 0, 0},
         {1, 1, 1},
         {1, 1, 1},
         {{{540, 960}, true}, {{635, 1055}, true}, {{641, 960}, false}, {{540, 859}, false}}},
        // A diamond with its points 141.4 px from the centre: inside is |dx| + |dy| <= 141.4.
        {"turned 45",
         {200, 200},
         {0, 0, 45},
         {1, 1, 1},
         {1, 1, 1},
         {{{560, 980}, true},
          {{670, 960}, true},   // near the right-hand point
          {{610, 1030}, true},  // 1 px inside the upper right edge
          {{612, 1032}, false}, // 1.8 px outside it
          {{635, 1055}, false}, // inside the upright square, outside the diamond
          {{540, 1103}, false}}},
        // 200 wide, 100 high, turned upright: 100 wide and 200 high on the screen.
        {"turned 90",
         {200, 100},
         {0, 0, 90},
         {1, 1, 1},
         {1, 1, 1},
         {{{580, 1050}, true}, {{540, 1062}, false}, {{620, 960}, false}, {{589, 870}, true}}},
        {"scaled",
         {200, 100},
         {0, 0, 0},
         {2, 0.5f, 1},
         {1, 1, 1},
         {{{735, 980}, true}, {{745, 960}, false}, {{540, 990}, false}, {{345, 936}, true}}},
        // 300 x 100 turned 30°: the points sit 145 / 155 px along its length, 48 / 52 px across it.
        {"scaled and turned 30",
         {200, 100},
         {0, 0, 30},
         {1.5f, 1, 1},
         {1, 1, 1},
         {{{665.57f, 1032.5f}, true},
          {{674.23f, 1037.5f}, false},
          {{516.f, 1001.57f}, true},
          {{514.f, 1005.03f}, false}}},
        // Tilted 60° away about x: drawn half as high.
        {"tilted 60",
         {200, 200},
         {60, 0, 0},
         {1, 1, 1},
         {1, 1, 1},
         {{{635, 1005}, true}, {{540, 1015}, false}, {{540, 912}, true}, {{540, 905}, false}}},
        // The diamond stretched twice as wide by its parent: |dx| / 282.8 + |dy| / 141.4 <= 1.
        {"turned 45 in a stretched parent",
         {200, 200},
         {0, 0, 45},
         {1, 1, 1},
         {2, 1, 1},
         {{{790, 960}, true}, {{690, 1030}, false}, {{690, 1020}, true}, {{540, 1105}, false}}},
        // Seen edge-on it covers nothing, not even its centre.
        {"edge-on", {200, 200}, {0, 90, 0}, {1, 1, 1}, {1, 1, 1}, {{{540, 960}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->GetTransform().SetLocalScale(c.parentScale);
        rt->SetSizeDelta(c.size);
        rt->GetTransform().SetLocalEulerAngles(c.eulerDegrees);
        rt->GetTransform().SetLocalScale(c.scale);
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(HelperFunctions::IsScreenPositionInRectangleBounds(probe.point, *rt), probe.inside)
                << ToString(probe.point);
        }
    }
}

TEST_F(UIFixture, TouchPositionsAndTheCanvasOfTheScene) {
    EXPECT_EQ(HelperFunctions::FindCanvasTransform(), &m_canvasObject->GetTransform());
    InputEvent down;
    down.type = InputEvent::Type::TouchDown;
    down.id = 3;
    down.position = {100, 200};
    Input::QueueEvent(down);
    Frames(1);
    EXPECT_EQ(HelperFunctions::TouchPosition(*m_canvas, 0), (Vector3{100, 200, 0}));
    m_canvas->m_renderMode = RenderMode::ScreenSpaceCamera;
    EXPECT_EQ(HelperFunctions::TouchPosition(*m_canvas, 0), (Vector3{100, 200, 0}));
    m_canvas->m_renderMode = RenderMode::WorldSpace;
    EXPECT_EQ(HelperFunctions::TouchPosition(*m_canvas, 0), (Vector3{0, 0, 0}));
    m_canvas->m_renderMode = RenderMode::ScreenSpaceOverlay;

    // Without a main camera nothing can be projected: logged, and the canvas's origin comes back.
    const Vector2 p = HelperFunctions::WorldToCanvasSpace({1, 2, 3}, *m_canvas);
    EXPECT_TRUE(
        m_log.Contains(LogLevel::Error, "failed to convert worldPosition to canvas space. worldPosition: "));
    EXPECT_NEAR(p.x, 540.f, 1e-3f);
    EXPECT_NEAR(p.y, 960.f, 1e-3f);
}

TEST_F(UIFixture, TheSafeAreaSetsTheAnchors) {
    RectTransform* rt = MakeRect("Safe", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* safe = rt->GetGameObject().AddComponent<UISafeArea>();
    EXPECT_EQ(safe->LastSafeArea(), (Rect{0, 0, 1080, 1920}));
    EXPECT_EQ(rt->AnchorMax(), (Vector2{1, 1}));
    Screen::SetSafeArea({0, 96, 1080, 1728});
    Frames(1);
    EXPECT_EQ(rt->AnchorMin(), (Vector2{0.f, 0.05f}));
    EXPECT_EQ(rt->AnchorMax(), (Vector2{1.f, 0.95f}));
    const Rect screen = rt->ScreenRect();
    EXPECT_NEAR(screen.y, 96.f, 1e-3f);
    EXPECT_NEAR(screen.height, 1728.f, 1e-3f);
    Screen::SetSafeArea({0, 0, 1080, 1920});
}
