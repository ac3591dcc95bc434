// Frames of the HUD, the win screen and the lose screen drawn by the real renderer into an
// offscreen image from the content templates, checked for their text and layout; the PNGs are kept
// in the test's temporary folder for a look.
#include "../../engine/render/RenderTestSupport.h"
#include "GameUIScene.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameHost.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/UIWinScreen.h"
#include "helpers/EventManager.h"

#include <filesystem>

using namespace engine;
using namespace game;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class GameScreensRender : public ::testing::Test {
protected:
    void SetUp() override {
        helpers::EventManager::ResetForTests();
        // The pictures are kept for a look; the game's data folder is the test's own.
        m_dir = std::filesystem::path(::testing::TempDir()) / "holdrun_ui_screens";
        std::filesystem::create_directories(m_dir);
        GameHost::Options options{HOLDRUN_CONTENT_DIR, m_data.string(), 1, nullptr, -1};
        options.backends = GameHost::Options::Backends::Offscreen;
        options.offscreenWidth = kWidth;
        options.offscreenHeight = kHeight;
        if (!m_host.Start(options)) {
            if (!render_test::XvfbRunInstalled()) {
                GTEST_SKIP() << "no OpenGL context and no xvfb-run";
            }
            FAIL() << "no OpenGL context: run under xvfb-run";
        }
        // The UI lays out for the image it is drawn into.
        Screen::SetSize(kWidth, kHeight);
        game_ui_test::BuildGameScene();
        m_host.Engine().StepFrames(3);
        ASSERT_NE(GameUIManager::Instance(), nullptr);
    }
    void TearDown() override {
        Screen::SetSize(540, 960);
        helpers::EventManager::ResetForTests();
    }

    /// Draws a frame and saves it as name.png; the pixels, top row first.
    std::vector<uint8_t> Capture(const std::string& name) {
        RenderSystem* renderer = RenderSystem::Current();
        EXPECT_NE(renderer, nullptr);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->CaptureFrame(rgba, w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        renderer->SaveScreenshot((m_dir / (name + ".png")).string());
        return rgba;
    }
    /// Pixels of a screen rectangle (origin bottom-left) close to a colour.
    static int CountNear(const std::vector<uint8_t>& rgba, const Rect& r, Color c, float tolerance = 0.12f) {
        int count = 0;
        for (int y = int(r.y); y < int(r.yMax()); ++y) {
            for (int x = int(r.x); x < int(r.xMax()); ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
                    continue;
                }
                const uint8_t* p = &rgba[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
                if (std::abs(p[0] / 255.f - c.r) < tolerance && std::abs(p[1] / 255.f - c.g) < tolerance &&
                    std::abs(p[2] / 255.f - c.b) < tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }
    static Rect ScreenRectOf(Component& c) { return c.GetComponent<RectTransform>()->ScreenRect(); }

    testing_support::ScratchDir m_data{"holdrun-ui-screens"};
    GameHost m_host;
    std::filesystem::path m_dir;
    LogCapture m_log;
};

} // namespace

TEST_F(GameScreensRender, HudWinAndLoseScreensShowTheirTextsAndButtons) {
    HUD& hud = *GameUIManager::Instance()->m_hud();
    const Color white = Color::White();
    const Color sky(0.25f, 0.45f, 0.75f);

    auto hudFrame = Capture("hud");
    const Rect label = ScreenRectOf(*hud.m_textLevel);
    EXPECT_GT(label.y, kHeight * 0.8f) << "the level number is at the top";
    EXPECT_NEAR(label.center().x, kWidth / 2.f, 1.f);
    EXPECT_GT(CountNear(hudFrame, label, white), 400) << "LEVEL 1 drawn in white";
    EXPECT_GT(CountNear(hudFrame, label, sky), 400) << "over the scene";
    const Rect restart = ScreenRectOf(*hud.m_buttonRestart);
    EXPECT_GT(restart.x, kWidth * 0.7f) << "restart at the top right";
    EXPECT_GT(CountNear(hudFrame, restart, white), 30) << "its arrow";
    // The hint and its finger in the lower half.
    EXPECT_GT(CountNear(hudFrame, {0, 100, float(kWidth), 300}, white), 1500);

    GameUIManager::Instance()->OnLevelCompleted(0);
    UIWinScreen* win = nullptr;
    for (int frame = 0; frame < 240 && !win; ++frame) {
        m_host.Engine().StepFrames(1);
        auto* shown = static_cast<UIWinScreen*>(GameUIManager::Instance()->GetUIElement("WinScreen"));
        win = shown && shown->gameObject().activeInHierarchy() ? shown : nullptr;
    }
    ASSERT_NE(win, nullptr);
    // Part-way through its fade-in the button fades with the panel: nowhere at full strength.
    m_host.Engine().StepFrames(8);
    const Color green(0.18f, 0.8f, 0.44f);
    const Rect fadingButton = ScreenRectOf(*win->m_buttonContinue);
    EXPECT_LT(CountNear(Capture("win-fading"), fadingButton, green, 0.05f),
              int(fadingButton.width * fadingButton.height * 0.05f));
    m_host.Engine().StepFrames(40);
    auto winFrame = Capture("win");
    const Rect panel = ScreenRectOf(*win);
    EXPECT_NEAR(panel.width, 920.f * 0.5f, 1.f) << "scaled from the 1080 × 1920 reference";
    EXPECT_GT(CountNear(winFrame, {panel.x + 10, panel.center().y, 20, 20}, white, 0.05f), 350)
        << "the panel";
    const Rect continueRect = ScreenRectOf(*win->m_buttonContinue);
    EXPECT_GT(CountNear(winFrame, continueRect, green), int(continueRect.width * continueRect.height * 0.5f));
    EXPECT_GT(CountNear(winFrame, continueRect, white), 200) << "CONTINUE";
    const Color titleGreen(0.12f, 0.62f, 0.35f);
    EXPECT_GT(CountNear(winFrame, {panel.x, panel.yMax() - 200, panel.width, 200}, titleGreen), 800)
        << "the title";
    // Around the panel the scene is dimmed.
    EXPECT_EQ(CountNear(winFrame, {0, 0, 40, 40}, sky, 0.05f), 0);

    win->OnClickedContinue();
    m_host.Engine().StepFrames(40);
    GameUIManager::Instance()->OnLevelFailed(0);
    m_host.Engine().StepFrames(120);
    auto* lose = static_cast<UILoseScreen*>(GameUIManager::Instance()->GetUIElement("LoseScreen"));
    ASSERT_NE(lose, nullptr);
    ASSERT_TRUE(lose->gameObject().activeInHierarchy());
    auto loseFrame = Capture("lose");
    const Color orange(0.95f, 0.61f, 0.07f);
    const Rect retry = ScreenRectOf(*lose->m_buttonRetry);
    EXPECT_GT(CountNear(loseFrame, retry, orange), int(retry.width * retry.height * 0.5f));
    const Color red(0.84f, 0.27f, 0.25f);
    const Rect losePanel = ScreenRectOf(*lose);
    EXPECT_GT(CountNear(loseFrame, {losePanel.x, losePanel.yMax() - 200, losePanel.width, 200}, red), 800);
    EXPECT_EQ(
        CountNear(loseFrame, {win->m_buttonContinue->GetComponent<RectTransform>()->ScreenRect()}, green), 0)
        << "the win screen is closed";
}
