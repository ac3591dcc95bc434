// Multisampling in a real window: the window's back buffer has one sample per pixel, and at a
// quality with antialiasing the renderer draws the scene multisampled and resolves it, so a slanted
// edge gets colours between the shape's and the background's; without antialiasing it gets none.
// Needs a display: CTest runs these under xvfb-run (x11 on llvmpipe).
#include "EngineFixture.h"
#include "RenderTestSupport.h"
#include "testing/RenderScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Backends.h"
#include "engine/platform/Window.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

using namespace engine;

namespace {

struct MultisampleCase {
    int antiAliasing;
    bool gles;
    bool edgesBlend;
};

class MultisampleTest : public testing_support::EngineFixture,
                        public ::testing::WithParamInterface<MultisampleCase> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RenderSettings::Reset();
        InstallHeadlessBackends(Engine());
        WindowOptions options;
        options.width = 96;
        options.height = 96;
        options.vsync = false;
        options.gles = GetParam().gles;
        options.antiAliasing = GetParam().antiAliasing;
        m_window = Window::Open(options);
        if (!m_window) {
            if (!render_test::XvfbRunInstalled()) {
                GTEST_SKIP() << "no window and no xvfb-run to make a display";
            }
            FAIL() << "no window: run under xvfb-run" << render_test::LoggedLines(m_log);
        }
        m_renderer = std::make_unique<RenderSystem>(*m_window);
        ASSERT_TRUE(m_renderer->IsReady()) << render_test::LoggedLines(m_log);
    }
    void TearDown() override {
        // The renderer's GL objects go while the window's context is still there.
        m_renderer.reset();
        m_window.reset();
        EngineFixture::TearDown();
        RenderSettings::Reset();
    }

    std::unique_ptr<Window> m_window;
    std::unique_ptr<RenderSystem> m_renderer;
};

TEST_P(MultisampleTest, SlantedEdgesBlendOnlyWithAntialiasing) {
    GLint windowSamples = -1;
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    EXPECT_EQ(windowSamples, 0) << "the window's own buffer is never multisampled";
    EXPECT_EQ(m_window->Samples(), GetParam().antiAliasing);

    Camera* camera =
        testing_support::AddMainCamera({0.f, 0.f, -3.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 0.f, 1.f));
    camera->m_clearFlags = CameraClearFlags::SolidColor;
    // Seen face on, the cube is one flat square turned by 30 degrees: every edge is slanted.
    GameObject* cube = CreatePrimitive(PrimitiveType::Cube);
    cube->GetTransform().SetEulerAngles({0.f, 0.f, 30.f});
    cube->GetComponent<MeshRenderer>()->GetMaterial()->SetColor(Color(1.f, 1.f, 1.f));

    Result<FrameImage> frame = m_renderer->CaptureFrame();
    ASSERT_TRUE(frame.Ok()) << frame.ErrorText();
    const FrameImage& image = frame.Value();
    ASSERT_EQ(image.width, m_window->DrawableSize().x);
    const uint8_t* centre =
        &image.rgba[(size_t(image.height / 2) * size_t(image.width) + size_t(image.width / 2)) * 4];
    ASSERT_GT(centre[0] + centre[1] + centre[2], 60) << "the face stands out from the background";
    int background = 0, face = 0, between = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const uint8_t* p = &image.rgba[i];
        if (p[0] + p[1] + p[2] <= 2) {
            ++background;
        } else if (std::abs(p[0] - centre[0]) + std::abs(p[1] - centre[1]) + std::abs(p[2] - centre[2]) <=
                   6) {
            ++face;
        } else {
            ++between;
        }
    }
    EXPECT_GT(background, image.width * image.height / 4);
    EXPECT_GT(face, image.width * image.height / 10);
    if (GetParam().edgesBlend) {
        // The square's outline is some 150 pixels long; most of the pixels it crosses are partly covered.
        EXPECT_GT(between, 60);
    } else {
        EXPECT_EQ(between, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Qualities, MultisampleTest,
                         ::testing::Values(MultisampleCase{4, false, true}, MultisampleCase{0, false, false},
                                           MultisampleCase{4, true, true}, MultisampleCase{1, false, false}),
                         [](const ::testing::TestParamInfo<MultisampleCase>& info) {
                             return std::string(info.param.gles ? "Gles" : "Gl") + "Samples" +
                                    std::to_string(info.param.antiAliasing);
                         });

} // namespace
