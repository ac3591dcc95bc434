// The OpenGL renderer drawing known scenes offscreen: colours at chosen pixels against the lighting
// model worked out by hand, shadows, fog, instancing, mesh updates and screenshots. Needs a GL
// context: under xvfb-run (x11) or SDL's offscreen driver (EGL).
#include "EngineFixture.h"
#include "FileTraps.h"
#include "RenderTestSupport.h"
#include "ScratchDir.h"
#include "testing/RenderScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Transform.h"
#include "engine/platform/Backends.h"
#include "engine/platform/DeveloperKeys.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace engine;
using testing_support::AddMainCamera;
using testing_support::AddSun;

namespace {

// Tests here build a small scene, run a frame, and judge either the pixels read back from the
// renderer or its counts of what it drew. The fixture makes the offscreen renderer, and its
// helpers place primitives, capture a frame and read pixels from it. The last capture is kept in
// the fixture, so the order is Frames, then Capture, then At, and a changed scene needs all three
// again. Screen turns a world point into the place At reads. The whole suite runs once for each
// kind of context, chosen by the bool parameter.
const Color kSky(0.1f, 0.2f, 0.3f, 1.f);

// The size of the offscreen target. Pixel positions below are computed from it, and the screenshot
// test expects a PNG of this size.
constexpr int kWidth = 180;
constexpr int kHeight = 320;

// Channels are widened from bytes to int, so a failed comparison prints numbers rather than
// characters. Alpha is left out because the tests compare only the colour.
struct Pixel {
    int r, g, b;
};

class RenderSmokeTest : public testing_support::EngineFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The base fixture goes first because Engine() is used right after it. The settings are
    // global, so they are reset before a test sets its own ambient light or fog.
    void SetUp() override {
        EngineFixture::SetUp();
        RenderSettings::Reset();
        InstallHeadlessBackends(Engine());
        // The last argument is the suite's parameter: true is named GLES in the test names, false
        // GL.
        if (!InstallOffscreenRenderer(Engine(), kWidth, kHeight, GetParam())) {
            if (!render_test::XvfbRunInstalled()) {
                GTEST_SKIP() << "no OpenGL context and no xvfb-run to make a display";
            }
            // Both macros return from SetUp, and the test body does not run after a skip or a
            // fatal failure, so no test meets a null m_renderer. The log lines are added to tell
            // why the context could not be made.
            FAIL() << "no OpenGL context: run under xvfb-run or with SDL_VIDEODRIVER=offscreen"
                   << render_test::LoggedLines(m_log);
        }
        m_renderer = Engine().GetSystem<RenderSystem>();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // Fog and ambient light set by one test would otherwise still be in force for the next one
        // in the same process.
        RenderSettings::Reset();
    }

    // Makes a new material on each call and leaves its lighting flag at the default, which is lit.
    // Tests that want the plain colour set m_lit to false themselves.
    std::shared_ptr<Material> Lit(Color c) {
        auto m = std::make_shared<Material>();
        m->m_color = c;
        return m;
    }
    // The material is set as the shared one, so primitives given the same pointer use one
    // material. The instancing test depends on this.
    GameObject* Primitive(PrimitiveType type, const Vector3& position,
                          const std::shared_ptr<Material>& material) {
        GameObject* go = CreatePrimitive(type);
        go->GetTransform().SetPosition(position);
        go->GetComponent<MeshRenderer>()->SetSharedMaterial(material);
        return go;
    }
    // Reads the last frame back into m_pixels, m_w and m_h, which At then uses. The sizes are
    // taken before the frame's bytes are moved out.
    void Capture() {
        Result<FrameImage> frame = m_renderer->CaptureFrame();
        ASSERT_TRUE(frame.Ok()) << frame.ErrorText();
        m_w = frame.Value().width;
        m_h = frame.Value().height;
        m_pixels = std::move(frame).Value().rgba;
        // With this variable naming a folder, each capture is also written there as a PNG. A test
        // that captures several times writes the same name each time, so its last picture remains.
        // The write's result is not checked, so a dump cannot fail a test.
        if (const char* dir = std::getenv("HOLDRUN_RENDER_DUMP")) {
            // Parameterised test names hold a '/'.
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '_');
            const std::string path = std::string(dir) + "/" + name + ".png";
            stbi_write_png(path.c_str(), m_w, m_h, 4, m_pixels.data(), m_w * 4);
        }
    }
    /// Screen pixel in the engine's convention (origin bottom-left).
    Pixel At(const Vector3& screen) const {
        // Positions on or past the edge fall on the nearest pixel: at width 180, x = 180 reads
        // column 179.
        const int x = std::clamp(int(screen.x), 0, m_w - 1);
        const int y = std::clamp(int(screen.y), 0, m_h - 1);
        // The bytes are RGBA with the top row first, while y counts from the bottom, so the row is
        // flipped. At 180 × 320, the position (5, 5) is row 314 and byte (314 × 180 + 5) × 4 =
        // 226100.
        const uint8_t* p = &m_pixels[(size_t(m_h - 1 - y) * size_t(m_w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // The expected colour is in 0 to 1 and the tolerance in steps of 1/255: 0.2 becomes 51, so a
    // tolerance of 3 accepts 48 to 54. The expected value is not clamped, so a channel above 1
    // asks for more than a byte can hold.
    static void ExpectNear(Pixel actual, Color expected, int tolerance, const char* what) {
        EXPECT_NEAR(actual.r, expected.r * 255.f, tolerance) << what;
        EXPECT_NEAR(actual.g, expected.g * 255.f, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b * 255.f, tolerance) << what;
    }
    /// The screen position of a world point, moved to the centre of its pixel.
    static Vector3 Screen(const Camera& cam, const Vector3& world) {
        Vector3 s = cam.WorldToScreenPoint(world);
        return {std::floor(s.x) + 0.5f, std::floor(s.y) + 0.5f, s.z};
    }

    // Found by type in the engine, which holds the system; the fixture only borrows it.
    RenderSystem* m_renderer = nullptr;
    // Four bytes for each pixel, m_w × m_h pixels, top row first.
    std::vector<uint8_t> m_pixels;
    int m_w = 0, m_h = 0;
};

// A red cube lit from the left on a grey ground, with linear fog and the cube's shadow: every
// checked pixel is albedo × (ambient + N·L × shadow), then fogged by view depth.
TEST_P(RenderSmokeTest, KnownSceneHasTheLitFoggedAndShadowedColours) {
    // A reference to the live settings: the frame is drawn with them, and the expected fog below
    // is computed from the same values.
    RenderSettings& rs = RenderSettings::Current();
    rs.ambientMode = AmbientMode::Flat;
    rs.ambientSkyColor = Color(0.2f, 0.2f, 0.2f);
    rs.fog = true;
    rs.fogMode = FogMode::Linear;
    rs.fogStartDistance = 2.f;
    rs.fogEndDistance = 40.f;
    rs.fogColor = Color(0.6f, 0.7f, 0.8f);

    const Color red(1.f, 0.f, 0.f), grey(0.8f, 0.8f, 0.8f);
    Primitive(PrimitiveType::Cube, {0.f, 0.5f, 0.f}, Lit(red));
    GameObject* ground = Primitive(PrimitiveType::Plane, {0.f, 0.f, 0.f}, Lit(grey));
    ground->GetTransform().SetLocalScale({2.f, 1.f, 2.f});
    // The cube is left as the only caster, so a dark spot on the ground can come only from it.
    ground->GetComponent<MeshRenderer>()->m_castShadows = false;
    // The direction the light travels, about (0.838, -0.503, 0.210) once normalized. The lighting
    // needs the direction towards the light, so it is negated there.
    const Vector3 travel = Vec3::Normalized({1.f, -0.6f, 0.25f});
    AddSun(travel, LightShadows::Hard);
    Camera* cam = AddMainCamera({-3.f, 3.5f, -6.f}, {0.5f, 0.3f, 0.f}, kSky);
    Frames(1);
    Capture();

    // Depth is measured along the camera's forward axis, not as the straight distance to the
    // point. A factor of 1 keeps the surface colour and 0 gives pure fog.
    auto fogged = [&](Color c, const Vector3& world) {
        const float depth = glm::dot(world - cam->GetTransform().Position(), cam->GetTransform().Forward());
        const float f = rs.FogFactor(depth);
        return Color::Lerp(rs.fogColor, c, f);
    };
    // The 0.2 repeats the ambient colour set above, so the two must change together. The sum may
    // pass 1 and is not clamped before fog: the left face gets 0.2 + 0.838 = 1.038, the front 0.2
    // + 0.210 = 0.410.
    auto lit = [&](Color albedo, const Vector3& normal, float shadow) {
        const float ndotl = std::max(0.f, glm::dot(normal, -travel));
        return albedo * (0.2f + ndotl * shadow);
    };
    // The cube is centred at height 0.5, so these points lie on its faces x = -0.5, z = -0.5 and y
    // = 1. All three faces turn towards the light, hence the shadow factor of 1 below.
    const Vector3 leftFace(-0.5f, 0.5f, 0.1f), frontFace(0.1f, 0.5f, -0.5f), topFace(0.1f, 1.f, 0.1f);
    ExpectNear(At(Screen(*cam, leftFace)), fogged(lit(red, Vec3::kLeft, 1.f), leftFace), 3, "cube, lit side");
    ExpectNear(At(Screen(*cam, frontFace)), fogged(lit(red, Vec3::kBack, 1.f), frontFace), 3, "cube, front");
    ExpectNear(At(Screen(*cam, topFace)), fogged(lit(red, Vec3::kUp, 1.f), topFace), 3, "cube, top");

    // The ground point under the centre of the cube's top face, seen along the light, is in its shadow.
    const Vector3 top(0.f, 1.f, 0.f);
    // Stretches the light's direction until it has fallen by 1, the height of the top face. From
    // (0, 1, 0) it lands at about (1.667, 0, 0.417), clear of the cube's own footprint.
    const Vector3 shadowed = top + travel * (1.f / -travel.y);
    ExpectNear(At(Screen(*cam, shadowed)), fogged(lit(grey, Vec3::kUp, 0.f), shadowed), 3,
               "ground in shadow");
    // The light travels towards +x, so this point at x = -3 lies on the lit side of the cube, away
    // from its shadow.
    const Vector3 open(-3.f, 0.f, -1.f);
    ExpectNear(At(Screen(*cam, open)), fogged(lit(grey, Vec3::kUp, 1.f), open), 3, "ground in light");

    // Above the ground's far edge the camera sees its clear colour, which fog leaves alone.
    ExpectNear(At({float(kWidth) * 0.5f, float(kHeight) - 2.f, 0.f}), cam->m_backgroundColor, 1,
               "background");
}

TEST_P(RenderSmokeTest, ShadowsFollowTheQualityLevelAndTheLight) {
    RenderSettings::Current().ambientMode = AmbientMode::Flat;
    RenderSettings::Current().ambientSkyColor = Color(0.2f, 0.2f, 0.2f);
    Primitive(PrimitiveType::Cube, {0.f, 0.5f, 0.f}, Lit(Color(1.f, 0.f, 0.f)));
    Primitive(PrimitiveType::Plane, {0.f, 0.f, 0.f}, Lit(Color::White()));
    const Vector3 travel = Vec3::Normalized({1.f, -0.6f, 0.25f});
    Light* sun = AddSun(travel, LightShadows::Soft);
    Camera* cam = AddMainCamera({-3.f, 3.5f, -6.f}, {0.5f, 0.3f, 0.f}, kSky);
    const Vector3 shadowed = Vector3(0.f, 1.f, 0.f) + travel * (1.f / -travel.y);
    // White ground without fog: ambient 0.2 plus N·L of about 0.503 gives 0.703, or 179 of 255. In
    // shadow only the ambient 51 remains, far outside the tolerance of 3.
    const float litGround = 0.2f + glm::dot(Vec3::kUp, -travel);

    // Shadows need both a quality level that allows them and a light that casts them; the cases
    // switch off one at a time. The same scene is used throughout, so each case must set both
    // values before its frame.
    struct Case {
        int quality; // index of the project's Low (0, no shadows), Medium, High levels
        LightShadows shadows;
        float expected;
    } cases[] = {{2, LightShadows::Soft, 0.2f},
                 {0, LightShadows::Soft, litGround},
                 {1, LightShadows::Hard, 0.2f},
                 {2, LightShadows::None, litGround}};
    for (const Case& c : cases) {
        QualitySettings::SetQualityLevel(c.quality);
        sun->m_shadows = c.shadows;
        Frames(1);
        Capture();
        const Pixel p = At(Screen(*cam, shadowed));
        // Ground and ambient light are without tint, so one channel stands for all three.
        EXPECT_NEAR(p.g, c.expected * 255.f, 3) << "quality " << c.quality << ", shadows " << int(c.shadows);
        // The expected brightness also tells whether a shadow is due: 0.2 is below 0.5 and 0.703
        // above it. With shadows off, no caster may be counted at all, so the work is skipped and
        // not merely hidden.
        EXPECT_EQ(m_renderer->LastFrameStats().shadowCasters > 0, c.expected < 0.5f)
            << "quality " << c.quality;
    }
}

TEST_P(RenderSmokeTest, SameMeshAndMaterialSettingsDrawInOneInstancedCall) {
    AddMainCamera({0.f, 20.f, -30.f}, {0.f, 0.f, 0.f}, kSky);
    auto shared = Lit(Color::White());
    for (int i = 0; i < 100; ++i) {
        // A grid of ten by ten, two units apart and centred on the origin: i = 37 gives x = 7 × 2
        // - 9 = 5 and z = 3 × 2 - 9 = -3.
        GameObject* cube = Primitive(PrimitiveType::Cube,
                                     {float(i % 10) * 2.f - 9.f, 0.f, float(i / 10) * 2.f - 9.f}, shared);
        if (i % 2) {
            // Own copies with other colours still batch: the colour is per instance.
            cube->GetComponent<MeshRenderer>()->GetMaterial()->SetColor(Color(0.f, 1.f, 0.f));
        }
    }
    Frames(1);
    const RenderStats& stats = m_renderer->LastFrameStats();
    // All hundred must be in view, or the batch counts below would speak for fewer cubes.
    EXPECT_EQ(stats.renderersDrawn, 100);
    EXPECT_EQ(stats.instancedBatches, 1);
    EXPECT_EQ(stats.drawCalls, 1); // no sun: no shadow pass; no sky

    // A second mesh and an unlit material make two more batches.
    Primitive(PrimitiveType::Sphere, {0.f, 2.f, 0.f}, shared);
    // The sphere shares the cubes' material, so only its mesh sets it apart; this cube shares
    // their mesh, so only its material does. With the hundred cubes that makes three batches.
    auto unlit = Lit(Color::White());
    unlit->m_lit = false;
    Primitive(PrimitiveType::Cube, {0.f, 4.f, 0.f}, unlit);
    Frames(1);
    EXPECT_EQ(m_renderer->LastFrameStats().instancedBatches, 3);
}

TEST_P(RenderSmokeTest, CullsWhatTheCameraCannotSee) {
    // The camera looks along +z from z = -10, so the cube at z = -20 is ten units behind it. Each
    // of the three hidden cubes lies outside the view on a different side.
    AddMainCamera({0.f, 0.f, -10.f}, {0.f, 0.f, 0.f}, kSky);
    Primitive(PrimitiveType::Cube, {0.f, 0.f, 0.f}, Lit(Color::White()));
    Primitive(PrimitiveType::Cube, {0.f, 0.f, -20.f}, Lit(Color::White()));  // behind the camera
    Primitive(PrimitiveType::Cube, {500.f, 0.f, 0.f}, Lit(Color::White()));  // far to the side
    Primitive(PrimitiveType::Cube, {0.f, 0.f, 2000.f}, Lit(Color::White())); // beyond the far plane
    Frames(1);
    EXPECT_EQ(m_renderer->LastFrameStats().renderersDrawn, 1);
    EXPECT_EQ(m_renderer->LastFrameStats().renderersCulled, 3);
}

TEST_P(RenderSmokeTest, CamerasDrawByDepthAndEqualDepthsInTheOrderTheyWereEnabled) {
    // The scene holds nothing but two cameras at the same place. Each clears the screen to its own
    // colour, so the centre pixel shows which one drew last.
    Camera* first = AddMainCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, kSky);
    first->m_backgroundColor = Color(0.f, 1.f, 0.f);
    // The camera enabled first gets the higher depth, so drawing in the order of enabling alone
    // would give the wrong colour.
    first->m_depth = 1.f;
    Camera* second = AddMainCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, kSky);
    second->m_backgroundColor = Color(1.f, 0.f, 0.f);
    second->m_depth = 0.f;
    const Vector3 centre(float(kWidth) * 0.5f, float(kHeight) * 0.5f, 0.f);
    Frames(1);
    Capture();
    ExpectNear(At(centre), first->m_backgroundColor, 1, "the deeper camera draws last");
    second->m_depth = 1.f;
    Frames(1);
    Capture();
    ExpectNear(At(centre), second->m_backgroundColor, 1, "equal depths: the one enabled later draws last");
}

TEST_P(RenderSmokeTest, MeshesEditedAtRunTimeAreUploadedAgain) {
    Camera* cam = AddMainCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, kSky);
    cam->m_backgroundColor = Color::Black();
    // Unlit green on black leaves a channel near 255 or near 0, so the wide limits below are
    // enough.
    auto unlit = Lit(Color(0.f, 1.f, 0.f));
    unlit->m_lit = false;
    GameObject* go = GameObject::Create("Triangle");
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-1.f, -1.f, 0.f}, {-1.f, 1.f, 0.f}, {1.f, 1.f, 0.f}}; // clockwise seen from -z
    mesh->triangles = {0, 1, 2};
    go->AddComponent<MeshFilter>()->SetMesh(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(unlit);
    // The square's diagonal runs from (-1, -1) to (1, 1). These points lie on either side of it,
    // so each belongs to just one of the two triangles.
    const Vector3 upperLeft = Screen(*cam, {-0.6f, 0.6f, 0.f});
    const Vector3 lowerRight = Screen(*cam, {0.6f, -0.6f, 0.f});
    Frames(1);
    Capture();
    EXPECT_GT(At(upperLeft).g, 250);
    EXPECT_LT(At(lowerRight).g, 10);

    // The other half: same mesh object, new triangles, new version.
    mesh->vertices = {{-1.f, -1.f, 0.f}, {1.f, 1.f, 0.f}, {1.f, -1.f, 0.f}};
    // The vertices are changed through a plain field, so the edit has to be announced; the frame
    // after it must show the new shape.
    mesh->MarkModified();
    Frames(1);
    Capture();
    EXPECT_LT(At(upperLeft).g, 10);
    EXPECT_GT(At(lowerRight).g, 250);

    // Indices past the vertices are skipped with a warning, not drawn from foreign memory.
    mesh->triangles = {0, 1, 7};
    mesh->MarkModified();
    Frames(1);
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "refer to vertices it does not have"));
}

TEST_P(RenderSmokeTest, TransparentAndGeneratedGeometryBlendOverTheScene) {
    Camera* cam = AddMainCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, kSky);
    cam->m_backgroundColor = Color::Black();
    // Half-transparent white over black gives 0.5 × 255 = 127.5, hence the 128 with a tolerance of
    // 2 below.
    auto glass = Lit(Color(1.f, 1.f, 1.f, 0.5f));
    glass->m_lit = false;
    glass->m_transparent = true;
    Primitive(PrimitiveType::Quad, {-1.f, 0.f, 0.f}, glass);
    GameObject* lineObject = GameObject::Create("Line");
    LineRenderer* line = lineObject->AddComponent<LineRenderer>();
    const Vector3 points[] = {{0.5f, -1.f, 0.f}, {0.5f, 1.f, 0.f}};
    line->SetPositions(points);
    // Half a unit wide around x = 0.5, so the line covers x from 0.25 to 0.75 and the point read
    // later is on its middle.
    line->SetWidth(0.5f, 0.5f);
    line->SetColors(Color(0.f, 0.f, 1.f), Color(0.f, 0.f, 1.f));
    Frames(1);
    Capture();
    const Pixel half = At(Screen(*cam, {-1.f, 0.f, 0.f}));
    EXPECT_NEAR(half.r, 128, 2);
    const Pixel blue = At(Screen(*cam, {0.5f, 0.f, 0.f}));
    EXPECT_GT(blue.b, 250);
    EXPECT_LT(blue.r, 5);
}

// Draws two quads that test different things: a yellow one in the bottom-left corner for position
// and colour, and a cyan one in the top-right corner that is larger than its clip rectangle. The
// counter shows that the renderer called it.
class CornerOverlay final : public IOverlayRenderer {
public:
    void BuildOverlay(OverlayDrawList& list, int width, int height) override {
        list.AddQuad(Rect{0.f, 0.f, 20.f, 20.f}, Rect{0.f, 0.f, 1.f, 1.f}, Color(1.f, 1.f, 0.f), nullptr);
        // At 180 × 320 this lets through x from 170 to 180 and y from 310 to 320, while the quad
        // itself starts at (140, 280). The rectangle is popped afterwards so that it limits this
        // quad alone.
        list.PushClipRect(Rect{float(width) - 10.f, float(height) - 10.f, 10.f, 10.f});
        list.AddQuad(Rect{float(width) - 40.f, float(height) - 40.f, 40.f, 40.f}, Rect{0.f, 0.f, 1.f, 1.f},
                     Color(0.f, 1.f, 1.f), nullptr);
        list.PopClipRect();
        ++frames;
    }
    int frames = 0;
};

TEST_P(RenderSmokeTest, OverlayIsDrawnOverTheSceneInScreenPixelsWithClipping) {
    AddMainCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, Color::Black());
    CornerOverlay overlay;
    m_renderer->SetOverlayRenderer(&overlay);
    Frames(1);
    Capture();
    // The renderer was given the address of a local variable, so it must let go of it before the
    // test returns.
    m_renderer->SetOverlayRenderer(nullptr);
    EXPECT_GE(overlay.frames, 1);
    const Pixel corner = At({5.f, 5.f, 0.f});
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 255);
    EXPECT_EQ(corner.b, 0);
    const Pixel clippedIn = At({float(kWidth) - 5.f, float(kHeight) - 5.f, 0.f});
    // The point (150, 290) lies inside the cyan quad but outside the clip rectangle, so any blue
    // there would mean the clipping failed. The point (175, 315) lies inside both.
    const Pixel clippedOut = At({float(kWidth) - 30.f, float(kHeight) - 30.f, 0.f});
    EXPECT_EQ(clippedIn.b, 255);
    EXPECT_EQ(clippedOut.b, 0);
}

TEST_P(RenderSmokeTest, ScreenshotIsAPngOfTheFrame) {
    AddMainCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, Color(0.f, 1.f, 0.f));
    Frames(1);
    const testing_support::ScratchDir dir{"holdrun_screenshot"};
    const std::string path = (dir / "frame.png").string();
    // A link planted under the picture's name is replaced, not written through.
    const testing_support::Decoy decoy(dir / "decoy");
    decoy.PlantSymlink(path);
    ASSERT_TRUE(m_renderer->SaveScreenshot(path));
    EXPECT_TRUE(decoy.Untouched());
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    int w = 0, h = 0, n = 0;
    // Four channels are asked for whatever the file holds, so data[0] and data[1] are the red and
    // green of the first pixel. An empty scene shows only the green clear colour, so any pixel
    // would do.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_EQ(data[1], 255);
    EXPECT_EQ(data[0], 0);
    stbi_image_free(data);
    // A folder that does not exist makes the save return false and log an error.
    EXPECT_FALSE(m_renderer->SaveScreenshot("/nonexistent-folder/x.png"));
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "cannot write the screenshot"));
}

TEST_P(RenderSmokeTest, OffscreenRendererHasNoDeveloperKeys) {
    // The lookup is by type and gives null when no such system was added.
    EXPECT_EQ(Engine().GetSystem<DeveloperKeys>(), nullptr);
}

// The function turns the parameter into the end of the test's name, as in
// "ScreenshotIsAPngOfTheFrame/GLES", which is the slash that Capture replaces.
INSTANTIATE_TEST_SUITE_P(Contexts, RenderSmokeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "GLES" : "GL";
                         });

} // namespace
