// Canvas-space helpers and the safe area: screen rectangles of UI rectangles, point tests,
// touch positions, and anchors fitted to the device's safe area.
#include "../../engine/ui/UITestSupport.h"

#include "engine/core/Debug.h"
#include "helpers/HelperFunctions.h"
#include "helpers/ui/UISafeArea.h"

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
    rt->transform().SetLocalScale({2.f, 2.f, 1.f});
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

TEST_F(UIFixture, TouchPositionsAndTheCanvasOfTheScene) {
    EXPECT_EQ(HelperFunctions::FindCanvasTransform(), &m_canvasObject->transform());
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
    auto* safe = rt->gameObject().AddComponent<UISafeArea>();
    EXPECT_EQ(safe->LastSafeArea(), (Rect{0, 0, 1080, 1920}));
    EXPECT_EQ(rt->anchorMax(), (Vector2{1, 1}));
    Screen::SetSafeArea({0, 96, 1080, 1728});
    Frames(1);
    EXPECT_EQ(rt->anchorMin(), (Vector2{0.f, 0.05f}));
    EXPECT_EQ(rt->anchorMax(), (Vector2{1.f, 0.95f}));
    const Rect screen = rt->ScreenRect();
    EXPECT_NEAR(screen.y, 96.f, 1e-3f);
    EXPECT_NEAR(screen.height, 1728.f, 1e-3f);
    Screen::SetSafeArea({0, 0, 1080, 1920});
}
