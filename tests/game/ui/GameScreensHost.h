// The game's UI scene (GameUIScene.h) drawn by the real renderer into an offscreen image of a chosen
// size, with frame capture, PNGs kept for a look and pixel counts over screen rectangles.
#pragma once

#include "../../engine/render/RenderTestSupport.h"
#include "GameUIScene.h"
#include "ScratchDir.h"

#include "engine/core/Debug.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/GameHost.h"
#include "game/ui/GameUIManager.h"
#include "helpers/EventManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace game_ui_test {

using namespace engine;
using namespace game;

/// The game's UI scene in an offscreen image of a given size.
class GameScreensHost : public ::testing::Test {
protected:
    void StartAt(int width, int height) {
        m_width = width;
        m_height = height;
        helpers::EventManager::ResetForTests();
        // The pictures are kept for a look; the game's data folder is the test's own.
        m_dir = std::filesystem::path(::testing::TempDir()) / m_pictureFolder;
        std::filesystem::create_directories(m_dir);
        GameHost::Options options{HOLDRUN_CONTENT_DIR, m_data.string(), 1, nullptr, -1};
        options.backends = GameHost::Options::Backends::Offscreen;
        options.offscreenWidth = width;
        options.offscreenHeight = height;
        if (!m_host.Start(options)) {
            if (!render_test::XvfbRunInstalled()) {
                GTEST_SKIP() << "no OpenGL context and no xvfb-run";
            }
            FAIL() << "no OpenGL context: run under xvfb-run";
        }
        // The UI lays out for the image it is drawn into.
        Screen::SetSize(width, height);
        game_ui_test::BuildGameScene();
        m_host.Engine().StepFrames(3);
        ASSERT_NE(GameUIManager::Instance(), nullptr);
    }
    void TearDown() override {
        Screen::SetSize(540, 960);
        helpers::EventManager::ResetForTests();
    }

    /// Draws a frame; the pixels, top row first. With a name, the frame is saved as name.png.
    std::vector<uint8_t> Capture(const std::string& name = {}) {
        RenderSystem* renderer = m_host.Engine().GetSystem<RenderSystem>();
        EXPECT_NE(renderer, nullptr);
        Result<FrameImage> frame = renderer->CaptureFrame();
        EXPECT_TRUE(frame.Ok()) << frame.ErrorText();
        const FrameImage image = frame.Ok() ? std::move(frame).Value() : FrameImage{};
        EXPECT_EQ(image.width, m_width);
        EXPECT_EQ(image.height, m_height);
        if (!name.empty()) {
            // A file for looking at; a failure to write it is logged.
            (void)renderer->SaveScreenshot((m_dir / (name + ".png")).string());
        }
        return image.rgba;
    }
    /// Pixels of a screen rectangle (origin bottom-left) close to a colour.
    int CountNear(const std::vector<uint8_t>& rgba, const Rect& r, Color c, float tolerance = 0.12f) const {
        int count = 0;
        for (int y = int(r.y); y < int(r.YMax()); ++y) {
            for (int x = int(r.x); x < int(r.XMax()); ++x) {
                if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
                    continue;
                }
                const uint8_t* p = &rgba[(size_t(m_height - 1 - y) * size_t(m_width) + size_t(x)) * 4];
                if (std::abs(p[0] / 255.f - c.r) < tolerance && std::abs(p[1] / 255.f - c.g) < tolerance &&
                    std::abs(p[2] / 255.f - c.b) < tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }
    static Rect ScreenRectOf(Component& c) { return c.GetComponent<RectTransform>()->ScreenRect(); }

    /// Runs frames until the predicate holds (at most maxFrames); true if it held.
    template <class Pred> bool StepUntil(Pred pred, int maxFrames, double dt = 1.0 / 60.0) {
        for (int frame = 0; frame < maxFrames && !pred(); ++frame) {
            m_host.Engine().StepFrames(1, dt);
        }
        return pred();
    }

    /// Under the test temporary folder: where Capture keeps its pictures.
    std::string m_pictureFolder = "holdrun_ui_screens";
    testing_support::ScratchDir m_data{"holdrun-ui-screens"};
    GameHost m_host;
    std::filesystem::path m_dir;
    LogCapture m_log;
    int m_width = 0;
    int m_height = 0;
};

} // namespace game_ui_test
