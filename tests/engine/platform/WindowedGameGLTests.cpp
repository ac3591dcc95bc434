// The game started the way `holdrun play` starts it: the real SDL window, GL renderer, SDL input and
// mixer audio through GameHost. The first presented frame shows the scene; F12 saves it; F3 shows
// collider outlines; minimising pauses the game and stops drawing; a click in the window arrives
// with y up from the bottom. Needs a display: CTest runs these under xvfb-run (x11 on llvmpipe).
#include "../render/RenderTestSupport.h"
#include "ScratchDir.h"
#include "testing/RenderScene.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Backends.h"
#include "engine/platform/DeveloperKeys.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "game/GameHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

/// Counts the life-cycle notifications it receives.
class PauseProbe : public Behaviour {
    ENGINE_COMPONENT(PauseProbe, Behaviour)
public:
    std::vector<std::string> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { calls.push_back("quit"); }
};

class WindowedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSettings::Reset();
        game::GameHost::Options options{HOLDRUN_TEST_DATA_DIR, m_dataDir.string(), 1, nullptr, -1};
        options.backends = game::GameHost::Options::Backends::Windowed;
        options.window.vsync = false;
        if (!m_host.Start(options)) {
            if (!render_test::XvfbRunInstalled()) {
                GTEST_SKIP() << "no window and no xvfb-run to make a display";
            }
            FAIL() << "no window: run under xvfb-run" << render_test::LoggedLines(m_log);
        }
        m_renderer = m_host.Engine().GetSystem<RenderSystem>();
        m_platform = m_host.Engine().GetSystem<PlatformSystem>();
        ASSERT_NE(m_renderer, nullptr);
        ASSERT_NE(m_platform, nullptr);
        ASSERT_NE(m_platform->GetWindow(), nullptr);
        m_renderer->SetKeepPresentedFrames(true);
    }
    void TearDown() override { RenderSettings::Reset(); }

    /// A red cube lit from the side over a grey ground, fogged, seen by the main camera.
    void BuildScene() {
        RenderSettings& rs = RenderSettings::Current();
        rs.fog = true;
        rs.fogMode = FogMode::Linear;
        rs.fogStartDistance = 5.f;
        rs.fogEndDistance = 60.f;
        rs.fogColor = Color(0.7f, 0.75f, 0.8f);
        testing_support::AddMainCamera({0.f, 3.f, -6.f}, {0.f, 0.5f, 0.f}, Color(0.2f, 0.4f, 0.8f, 1.f));
        testing_support::AddSun({1.f, -1.f, 0.5f}, LightShadows::Hard);
        GameObject* cube = CreatePrimitive(PrimitiveType::Cube);
        cube->GetTransform().SetPosition({0.f, 0.5f, 0.f});
        cube->GetComponent<MeshRenderer>()->GetMaterial()->SetColor(Color(1.f, 0.f, 0.f));
        cube->AddComponent<BoxCollider>();
        GameObject* ground = CreatePrimitive(PrimitiveType::Plane);
        ground->GetComponent<MeshRenderer>()->GetMaterial()->SetColor(Color(0.6f, 0.6f, 0.6f));
    }
    std::vector<uint8_t> Presented(int& w, int& h) {
        Result<FrameImage> frame = m_renderer->ReadPresentedFrame();
        EXPECT_TRUE(frame.Ok()) << frame.ErrorText();
        if (!frame.Ok()) {
            return {};
        }
        w = frame.Value().width;
        h = frame.Value().height;
        return std::move(frame).Value().rgba;
    }
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = m_platform->GetWindow()->Id();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // Declared first: the folder outlives the game that writes into it.
    testing_support::ScratchDir m_dataDir{"holdrun_windowed_game"};
    game::GameHost m_host;
    RenderSystem* m_renderer = nullptr;
    PlatformSystem* m_platform = nullptr;
    LogCapture m_log;
};

TEST_F(WindowedGameTest, OpensAPortraitWindowWithEveryRealBackend) {
    EXPECT_EQ(m_platform->GetWindow()->WindowSize(), Vector2Int(540, 960));
    EXPECT_EQ(Screen::Width(), m_platform->GetWindow()->DrawableSize().x);
    EXPECT_EQ(Screen::Height(), m_platform->GetWindow()->DrawableSize().y);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0.f, 0.f, float(Screen::Width()), float(Screen::Height())}));
    ASSERT_NE(m_host.Engine().GetSystem<AudioSystem>(), nullptr);
    EXPECT_FALSE(m_host.Engine().GetSystem<AudioSystem>()->Backend().IsSilent())
        << "SDL_AUDIODRIVER=dummy opens the mixer";
    EXPECT_NE(m_host.Engine().GetSystem<DeveloperKeys>(), nullptr) << "F3 and F12";
}

TEST_F(WindowedGameTest, FirstPresentedFrameShowsTheLitFoggedScene) {
    BuildScene();
    m_host.Engine().Step();
    ASSERT_EQ(m_renderer->PresentedFrameCount(), 1);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = Presented(w, h);
    ASSERT_EQ(w, Screen::Width());
    ASSERT_EQ(h, Screen::Height());
    // Not blank: the background, the red cube with its lit and unlit faces, the ground in and out of shadow.
    std::set<uint32_t> colours;
    int reddish = 0, background = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        colours.insert(uint32_t(rgba[i] >> 3) << 10 | uint32_t(rgba[i + 1] >> 3) << 5 |
                       uint32_t(rgba[i + 2] >> 3));
        reddish += rgba[i] > 100 && rgba[i + 1] < 60 && rgba[i + 2] < 60;
        background +=
            std::abs(rgba[i] - 51) < 3 && std::abs(rgba[i + 1] - 102) < 3 && std::abs(rgba[i + 2] - 204) < 3;
    }
    EXPECT_GE(colours.size(), 8u);
    EXPECT_GT(reddish, w * h / 100) << "the cube";
    EXPECT_GT(background, w * h / 10) << "the sky above the ground";
    // The cube sits in the middle of the picture.
    const uint8_t* centre = &rgba[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
    EXPECT_GT(centre[0], 100);
    EXPECT_LT(centre[1], 80);
}

TEST_F(WindowedGameTest, F12SavesTheFrameOnScreenAndF3ShowsColliderOutlines) {
    BuildScene();
    m_host.Engine().Step();
    const int64_t drawCallsWithoutLines = m_renderer->LastFrameStats().drawCalls;
    PushKey(SDL_KEYDOWN, SDLK_F3);
    m_host.Engine().Step();
    EXPECT_TRUE(m_renderer->DebugLinesVisible());
    EXPECT_EQ(m_renderer->LastFrameStats().drawCalls, drawCallsWithoutLines + 1)
        << "one call for every outline";

    PushKey(SDL_KEYUP, SDLK_F3);
    PushKey(SDL_KEYDOWN, SDLK_F12);
    m_host.Engine().Step();
    const std::string path = m_renderer->LastScreenshotPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), m_dataDir / "Screenshots");
    EXPECT_TRUE(m_log.Contains(LogLevel::Info, "Screenshot saved: " + path));
    int w = 0, h = 0, n = 0;
    stbi_uc* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    int fw = 0, fh = 0;
    const std::vector<uint8_t> presented = Presented(fw, fh);
    ASSERT_EQ(w, fw);
    ASSERT_EQ(h, fh);
    EXPECT_EQ(std::vector<uint8_t>(png, png + size_t(w) * size_t(h) * 4), presented)
        << "the file is the frame shown";
    stbi_image_free(png);
    if (const char* dir = std::getenv("HOLDRUN_RENDER_DUMP")) {
        std::filesystem::copy_file(path, std::filesystem::path(dir) / "WindowedGameF12.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(WindowedGameTest, MinimisingPausesAndStopsDrawingAndClicksArriveWithYUp) {
    BuildScene();
    auto* probe = GameObject::Create("probe")->AddComponent<PauseProbe>();
    // The X server's own events about the new window (shown, exposed, focus) arrive when they
    // will: let them through first, then count from there.
    for (int i = 0; i < 5; ++i) {
        m_host.Engine().Step();
    }
    probe->calls.clear();
    const int64_t drawn = m_renderer->PresentedFrameCount();
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    m_host.Engine().Step();
    m_host.Engine().Step();
    EXPECT_EQ(m_renderer->PresentedFrameCount(), drawn) << "nothing is drawn while minimised";
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    m_host.Engine().Step();
    EXPECT_EQ(m_renderer->PresentedFrameCount(), drawn + 1);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"pause", "resume"}));

    // The X server reports the real pointer's place on its own (the window opened under it, at its
    // centre): move the real pointer to where the click lands, so every event agrees on it.
    SDL_WarpMouseInWindow(m_platform->GetWindow()->Handle(), 100, 60);
    m_host.Engine().Step();
    m_host.Engine().Step();
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    click.button.windowID = m_platform->GetWindow()->Id();
    click.button.x = 100;
    click.button.y = 60;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    m_host.Engine().Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    const float scale = float(Screen::Height()) / float(m_platform->GetWindow()->WindowSize().y);
    EXPECT_FLOAT_EQ(Input::MousePosition().y, float(Screen::Height()) - 60.f * scale);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    m_host.Engine().Step();
    EXPECT_TRUE(m_host.Engine().IsQuitRequested());
    EXPECT_TRUE(m_platform->QuitNotified());
    EXPECT_EQ(probe->calls.back(), "quit");
}

} // namespace
