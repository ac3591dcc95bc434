// A raw image with a texture offset and a filled bar drawn by the OpenGL renderer offscreen: the
// offset tiles a repeating texture, the bar shows its fraction over its background. Needs a GL
// context: under xvfb-run (x11) or SDL's offscreen driver (EGL).
#include "../render/RenderTestSupport.h"
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/platform/Backends.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

#include <cstdlib>
#include <string>

using namespace engine;

namespace {

// Draws a tiled texture and a partly filled bar through the real renderer into a 200 × 200
// offscreen target, then checks single pixels of the result. The fixture brings up the renderer
// and a canvas, the test places its rectangles on that canvas, and Capture steps one frame and
// keeps its pixels. At reads only that stored copy, so Capture has to run after the scene is built
// and before the first probe.
constexpr int kWidth = 200;
constexpr int kHeight = 200;

struct Pixel {
    int r, g, b;
};

class RawImageRender : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        InstallHeadlessBackends(Engine());
        if (!InstallOffscreenRenderer(Engine(), kWidth, kHeight)) {
            // A machine with neither a context nor xvfb-run skips the test; where xvfb-run is
            // installed, a missing context counts as a failure.
            if (!render_test::XvfbRunInstalled()) {
                GTEST_SKIP() << "no OpenGL context and no xvfb-run to make a display";
            }
            FAIL() << "no OpenGL context: run under xvfb-run or with SDL_VIDEODRIVER=offscreen"
                   << render_test::LoggedLines(m_log);
        }
        Screen::SetSize(kWidth, kHeight);
        GameObject* canvas = GameObject::Create("Canvas");
        auto* c = canvas->AddComponent<Canvas>();
        // The probes count on one canvas unit being one screen pixel.
        c->m_scaleMode = ScaleMode::ConstantPixelSize;
        m_canvas = canvas;
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The screen size is static and outlives the fixture, so it is set back for whatever test
        // runs next in this process.
        Screen::SetSize(540, 960);
    }
    /// A rectangle in screen pixels (origin bottom-left) on the canvas.
    GameObject* Rect(const char* name, float x, float y, float w, float h) {
        GameObject* go = GameObject::Create(name, &m_canvas->GetTransform());
        auto* rt = go->AddComponent<RectTransform>();
        // With anchors and pivot all at zero, the anchored position is the rectangle's own
        // bottom-left corner.
        rt->m_anchorMin = rt->m_anchorMax = {0.f, 0.f};
        rt->m_pivot = {0.f, 0.f};
        rt->m_sizeDelta = {w, h};
        rt->SetAnchoredPosition({x, y});
        return go;
    }
    void Capture() {
        Engine().StepFrames(1);
        Result<FrameImage> frame = Engine().GetSystem<RenderSystem>()->CaptureFrame();
        ASSERT_TRUE(frame.Ok()) << frame.ErrorText();
        m_pixels = std::move(frame).Value().rgba;
        // The picture is written only when the variable names a directory; a failed save does not
        // fail the test.
        if (const char* dir = std::getenv("HOLDRUN_RENDER_DUMP")) {
            (void)Engine().GetSystem<RenderSystem>()->SaveScreenshot(std::string(dir) +
                                                                     "/RawImageRender.png");
        }
    }
    Pixel At(int x, int y) const {
        // Rows are stored top first while y counts from the bottom: y = 150 reads row 49. Each
        // pixel takes four bytes.
        const uint8_t* p = &m_pixels[(size_t(kHeight - 1 - y) * size_t(kWidth) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    static void Expect(Pixel p, int r, int g, int b, const char* what) {
        EXPECT_NEAR(p.r, r, 8) << what;
        EXPECT_NEAR(p.g, g, 8) << what;
        EXPECT_NEAR(p.b, b, 8) << what;
    }

    GameObject* m_canvas = nullptr;
    std::vector<uint8_t> m_pixels;
};

} // namespace

TEST_F(RawImageRender, AnOffsetTilesTheRawImageAndABarShowsItsFraction) {
    // Left half red, right half blue; sampled by pixel so the halves stay sharp.
    auto texture = std::make_shared<Texture2D>(2, 1);
    texture->SetPixel(0, 0, {1.f, 0.f, 0.f, 1.f});
    texture->SetPixel(1, 0, {0.f, 0.f, 1.f, 1.f});
    texture->filterMode = FilterMode::Point;
    texture->mipmaps = false;
    texture->wrapMode = TextureWrapMode::Repeat;
    texture->Apply();
    auto* raw = Rect("Pattern", 0.f, 100.f, 200.f, 100.f)->AddComponent<RawImage>();
    raw->SetTexture(texture);
    // At x = 40, u is 0.2 + 0.5 = 0.7, the blue texel; at x = 160 it is 1.3, which Repeat wraps to
    // 0.3, the red one.
    raw->MaterialForRendering().SetTextureOffset("_MainTex", {0.5f, 0.f});

    Rect("Background", 20.f, 20.f, 160.f, 40.f)->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.1f, 1.f});
    auto* bar = Rect("Fill", 20.f, 20.f, 160.f, 40.f)->AddComponent<Image>();
    bar->SetColor({0.f, 1.f, 0.f, 1.f});
    bar->m_type = ImageType::Filled;
    // A quarter of 160 is 40 pixels, so the fill ends at x = 60; the probes at 57 and 63 straddle
    // that edge.
    bar->SetFillAmount(0.25f);
    Capture();

    Expect(At(40, 150), 0, 0, 255, "shifted by half: blue on the left");
    Expect(At(160, 150), 255, 0, 0, "and the repeat's red on the right");
    Expect(At(30, 40), 0, 255, 0, "the filled quarter");
    Expect(At(57, 40), 0, 255, 0, "the filled quarter, near its end");
    Expect(At(63, 40), 25, 25, 25, "the background just beyond the fill");
    Expect(At(170, 40), 25, 25, 25, "the background beyond the fill");
    // The bar's top is at y = 60 and the pattern starts at y = 100, so y = 80 shows the bare
    // frame.
    Expect(At(100, 80), 0, 0, 0, "nothing between them");
}
