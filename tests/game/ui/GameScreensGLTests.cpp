// Frames of the HUD, the win screen, the lose screen, a message box and the loading bar drawn by
// the real renderer into an offscreen image from the content templates, checked for their text and
// layout at several window sizes. PNGs of the 540 × 960 frames, and of every screen that fails a
// fit check, are kept in the test's temporary folder for a look.
#include "../../engine/render/RenderTestSupport.h"
#include "GameScreensHost.h"
#include "GameUIScene.h"
#include "ScratchDir.h"
#include "testing/AssetOrNull.h"

#include "engine/content/Assets.h"
#include "engine/core/Debug.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/HUDCoins.h"
#include "game/ui/HUDProgressBar.h"
#include "game/ui/RivalLabels.h"
#include "game/ui/UISettingsWindow.h"
#include "game/ui/UIWinCoins.h"
#include "game/ui/UIWinScreen.h"
#include "helpers/EventManager.h"
#include "helpers/LocalizationSystem.h"
#include "helpers/ui/UIMessageBox.h"
#include "helpers/ui/UIPrivacyPolicy.h"
#include "helpers/ui/widgets/CurrencyDisplayManager.h"
#include "helpers/ui/widgets/UIFillImage.h"
#include "helpers/ui/widgets/UIMoveToTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace engine;
using namespace game;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

using game_ui_test::GameScreensHost;

class GameScreensRender : public GameScreensHost {
protected:
    void SetUp() override { StartAt(kWidth, kHeight); }
};

} // namespace

TEST_F(GameScreensRender, HudWinAndLoseScreensShowTheirTextsAndButtons) {
    HUD& hud = *GameUIManager::Instance()->m_hud();
    const Color white = Color::White();
    const Color sky(0.25f, 0.45f, 0.75f);

    auto hudFrame = Capture("hud");
    const Rect label = ScreenRectOf(*hud.m_textLevel);
    EXPECT_GT(label.y, kHeight * 0.8f) << "the level number is at the top";
    EXPECT_NEAR(label.Center().x, kWidth / 2.f, 1.f);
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
        win = shown && shown->GetGameObject().ActiveInHierarchy() ? shown : nullptr;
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
    EXPECT_GT(CountNear(winFrame, {panel.x + 10, panel.Center().y, 20, 20}, white, 0.05f), 350)
        << "the panel";
    const Rect continueRect = ScreenRectOf(*win->m_buttonContinue);
    EXPECT_GT(CountNear(winFrame, continueRect, green), int(continueRect.width * continueRect.height * 0.5f));
    EXPECT_GT(CountNear(winFrame, continueRect, white), 200) << "CONTINUE";
    const Color titleGreen(0.12f, 0.62f, 0.35f);
    EXPECT_GT(CountNear(winFrame, {panel.x, panel.YMax() - 200, panel.width, 200}, titleGreen), 800)
        << "the title";
    // Around the panel the scene is dimmed.
    EXPECT_EQ(CountNear(winFrame, {0, 0, 40, 40}, sky, 0.05f), 0);

    win->OnClickedContinue();
    m_host.Engine().StepFrames(40);
    GameUIManager::Instance()->OnLevelFailed(0);
    m_host.Engine().StepFrames(120);
    auto* lose = static_cast<UILoseScreen*>(GameUIManager::Instance()->GetUIElement("LoseScreen"));
    ASSERT_NE(lose, nullptr);
    ASSERT_TRUE(lose->GetGameObject().ActiveInHierarchy());
    auto loseFrame = Capture("lose");
    const Color orange(0.95f, 0.61f, 0.07f);
    const Rect retry = ScreenRectOf(*lose->m_buttonRetry);
    EXPECT_GT(CountNear(loseFrame, retry, orange), int(retry.width * retry.height * 0.5f));
    const Color red(0.84f, 0.27f, 0.25f);
    const Rect losePanel = ScreenRectOf(*lose);
    EXPECT_GT(CountNear(loseFrame, {losePanel.x, losePanel.YMax() - 200, losePanel.width, 200}, red), 800);
    EXPECT_EQ(
        CountNear(loseFrame, {win->m_buttonContinue->GetComponent<RectTransform>()->ScreenRect()}, green), 0)
        << "the win screen is closed";
}

namespace {

struct WindowSize {
    int width, height;
};

std::string SizeName(const WindowSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

/// What a label puts on the screen: the pixels that change when it is hidden, and their bounds
/// (screen pixels, origin bottom-left).
struct Ink {
    int pixels = 0;
    int xMin = 0, yMin = 0, xMax = -1, yMax = -1; ///< inclusive
};

/// Every screen of the game at one window size: each text's ink stays inside its box and the
/// window, each panel inside the window and clear of the HUD's level label.
class GameScreensFit : public GameScreensHost, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override { StartAt(GetParam().width, GetParam().height); }

    /// The label's ink in the frame as drawn now. Nothing moves between the two captures (no frame
    /// is stepped), so every pixel that differs belongs to the label.
    Ink InkOf(Text& label, const std::vector<uint8_t>& shown) {
        label.SetEnabled(false);
        const std::vector<uint8_t> hidden = Capture();
        label.SetEnabled(true);
        Ink ink;
        ink.xMin = m_width;
        ink.yMin = m_height;
        const size_t rowBytes = size_t(m_width) * 4;
        for (int row = 0; row < m_height && hidden.size() == shown.size(); ++row) {
            if (std::memcmp(&shown[size_t(row) * rowBytes], &hidden[size_t(row) * rowBytes], rowBytes) == 0) {
                continue;
            }
            for (int x = 0; x < m_width; ++x) {
                const size_t i = (size_t(row) * size_t(m_width) + size_t(x)) * 4;
                bool differs = false;
                for (size_t k = 0; k < 3; ++k) {
                    differs = differs || std::abs(int(shown[i + k]) - int(hidden[i + k])) > 2;
                }
                if (differs) {
                    const int y = m_height - 1 - row;
                    ++ink.pixels;
                    ink.xMin = std::min(ink.xMin, x);
                    ink.xMax = std::max(ink.xMax, x);
                    ink.yMin = std::min(ink.yMin, y);
                    ink.yMax = std::max(ink.yMax, y);
                }
            }
        }
        return ink;
    }

    /// A rectangle inside the window, give or take the pixel a fractional edge rounds to.
    void ExpectInsideWindow(const Rect& r, const std::string& what) const {
        EXPECT_GE(r.x, -1.f) << what;
        EXPECT_GE(r.y, -1.f) << what;
        EXPECT_LE(r.XMax(), float(m_width) + 1.f) << what;
        EXPECT_LE(r.YMax(), float(m_height) + 1.f) << what;
    }

    /// Every shown label of the screen under root: drawn, inside its box, and its box inside the
    /// window (so its ink is too: what lies outside the window cannot be seen in the frame).
    void ExpectTextsFit(GameObject& root, const std::string& screen) {
        const bool failedBefore = HasFailure();
        const std::vector<uint8_t> frame = Capture();
        std::vector<Text*> labels;
        root.GetComponentsInChildren(labels, false);
        int checked = 0;
        for (Text* label : labels) {
            if (label->GetText().empty() || !label->Enabled() || label->DrawColor().a <= 0.f) {
                continue;
            }
            const std::string what =
                screen + " '" + label->GetGameObject().Name() + "' (" + label->GetText() + ")";
            SCOPED_TRACE(what);
            ++checked;
            const Rect box = ScreenRectOf(*label);
            ExpectInsideWindow(box, "its box");
            // The laid-out lines (line height included, not only the ink) fit the box as well.
            Canvas* canvas = label->GetCanvas();
            ASSERT_NE(canvas, nullptr);
            const Rect laidOut = label->Render(box, canvas->ScaleFactor()).area;
            EXPECT_LE(laidOut.width, std::ceil(box.width) + 1.f) << "its lines are wider than its box";
            EXPECT_LE(laidOut.height, std::ceil(box.height) + 1.f) << "its lines are taller than its box";
            const Ink ink = InkOf(*label, frame);
            ASSERT_GT(ink.pixels, 20) << "the label is drawn";
            EXPECT_GE(float(ink.xMin), std::floor(box.x) - 1.f) << "left of its box";
            EXPECT_LE(float(ink.xMax + 1), std::ceil(box.XMax()) + 1.f) << "right of its box";
            EXPECT_GE(float(ink.yMin), std::floor(box.y) - 1.f) << "below its box";
            EXPECT_LE(float(ink.yMax + 1), std::ceil(box.YMax()) + 1.f) << "above its box";
        }
        EXPECT_GT(checked, 0) << screen << " shows no text";
        if (HasFailure() && !failedBefore) {
            Capture(screen + "-" + SizeName(GetParam())); // kept for a look at what does not fit
        }
    }

    /// A panel inside the window that leaves the HUD's level label uncovered: the label's ink in
    /// this frame is as much as on the bare HUD.
    void ExpectPanelClearOfLevelLabel(Component& panel, const std::string& screen) {
        SCOPED_TRACE(screen);
        const Rect r = ScreenRectOf(panel);
        ExpectInsideWindow(r, "the panel");
        const Rect label = ScreenRectOf(*m_hud->m_textLevel);
        EXPECT_TRUE(r.YMax() <= label.y || r.y >= label.YMax() || r.XMax() <= label.x || r.x >= label.XMax())
            << "the panel overlaps the level label";
        const Ink ink = InkOf(*m_hud->m_textLevel, Capture());
        EXPECT_GE(ink.pixels, m_levelInk * 95 / 100) << "the level label is partly hidden";
    }

    /// The HUD first; its level label's ink is what the screens above it must leave visible.
    void CheckHud() {
        m_hud = GameUIManager::Instance()->m_hud();
        ASSERT_NE(m_hud, nullptr);
        ExpectTextsFit(m_hud->GetGameObject(), "hud");
        m_levelInk = InkOf(*m_hud->m_textLevel, Capture()).pixels;
    }

    /// Shows a window, waits until its opening has played, checks it.
    template <class Window> Window* OpenedScreen(const std::string& name) {
        Window* shown = nullptr;
        StepUntil(
            [&] {
                shown = static_cast<Window*>(GameUIManager::Instance()->GetUIElement(name));
                return shown && shown->GetGameObject().ActiveInHierarchy();
            },
            200, 1.0 / 20.0);
        if (shown) {
            m_host.Engine().StepFrames(10, 1.0 / 20.0); // its opening (0.35 s) and the fade behind it
        }
        return shown;
    }

    HUD* m_hud = nullptr;
    int m_levelInk = 0;
};

} // namespace

TEST_P(GameScreensFit, EveryTextAndPanelFitsTheWindow) {
    CheckHud();

    GameUIManager::Instance()->OnLevelCompleted(0);
    auto* win = OpenedScreen<UIWinScreen>("WinScreen");
    ASSERT_NE(win, nullptr);
    ExpectTextsFit(win->GetGameObject(), "win");
    ExpectPanelClearOfLevelLabel(*win, "win");
    win->OnClickedContinue();
    m_host.Engine().StepFrames(10, 1.0 / 20.0);

    GameUIManager::Instance()->OnLevelFailed(0);
    auto* lose = OpenedScreen<UILoseScreen>("LoseScreen");
    ASSERT_NE(lose, nullptr);
    ExpectTextsFit(lose->GetGameObject(), "lose");
    ExpectPanelClearOfLevelLabel(*lose, "lose");
    lose->OnClickedRetry();
    m_host.Engine().StepFrames(10, 1.0 / 20.0);

    // A long word in the title, a message that wraps, and all four answers.
    helpers::UIMessageBox* box = GameUIManager::Instance()->OpenMessageBox(
        "Verbindungsfehlermeldung",
        "Die Verbindung zum Server wurde unterbrochen. Bitte prüfe deine Internetverbindung und versuche "
        "es noch einmal.",
        15, nullptr, {}, true);
    ASSERT_NE(box, nullptr);
    m_host.Engine().StepFrames(10, 1.0 / 20.0);
    ExpectTextsFit(box->GetGameObject(), "messagebox");
    ExpectPanelClearOfLevelLabel(*box, "messagebox");
    for (const auto& button : box->m_buttons) {
        ASSERT_TRUE(button);
        const Rect b = ScreenRectOf(*button);
        const Rect panel = ScreenRectOf(*box);
        EXPECT_TRUE(b.x >= panel.x && b.y >= panel.y && b.XMax() <= panel.XMax() && b.YMax() <= panel.YMax())
            << button->GetGameObject().Name() << " lies outside the box";
    }
    GameUIManager::Instance()->CloseMessageBox(box);
    m_host.Engine().StepFrames(10, 1.0 / 20.0);

    // The boot scene's loading bar, over everything else.
    auto bar = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/LoadingBar.prefab.json"));
    ASSERT_TRUE(bar);
    GameObject* loading = Instantiate(*bar);
    m_host.Engine().StepFrames(2);
    ExpectTextsFit(*loading, "loading");
}

TEST_P(GameScreensFit, TheConsentWindowsPagesAndTheSettingsWindowFitTheWindow) {
    CheckHud();
    GameUIManager& ui = *GameUIManager::Instance();
    const bool portrait = GetParam().width == kWidth && GetParam().height == kHeight;
    helpers::UIPrivacyPolicy* consent = nullptr;
    using State = helpers::PrivacyPolicyState;
    const std::pair<State, const char*> pages[] = {{State::Welcome, "Welcome"},
                                                   {State::HowWeUseYourData, "HowWeUseYourData"},
                                                   {State::DataSettingsManager, "DataSettingsManager"},
                                                   {State::DataSettingsWarning, "DataSettingsWarning"}};
    // In English at every size; in German (longer words) at the smallest, where fitting is hardest.
    const bool smallest = GetParam().width == 360;
    for (const auto language :
         {helpers::LocalizationLanguage::English, helpers::LocalizationLanguage::German}) {
        if (language == helpers::LocalizationLanguage::German && !smallest) {
            break;
        }
        ASSERT_NE(helpers::LocalizationSystem::Instance(), nullptr) << "the canvas has the tables";
        helpers::LocalizationSystem::SetLanguage(language);
        const std::string prefix =
            language == helpers::LocalizationLanguage::German ? "consent-de-" : "consent-";
        for (const auto& [state, page] : pages) {
            consent = ui.ShowPrivacyPolicy(true, state);
            ASSERT_NE(consent, nullptr);
            m_host.Engine().StepFrames(2);
            const std::string name = prefix + page;
            ExpectTextsFit(consent->GetGameObject(), name);
            ExpectInsideWindow(ScreenRectOf(*consent), name + ": the panel");
            if (portrait || language == helpers::LocalizationLanguage::German) {
                Capture(name);
            }
        }
        ui.DeactivateUIElement(consent);
        m_host.Engine().StepFrames(2);
    }
    helpers::LocalizationSystem::SetLanguage(helpers::LocalizationLanguage::English);

    // With a consent left out, the banner shows on the HUD.
    GameManager::SaveDataManager()->SetHasUserConsentAdvertising(false);
    m_host.Engine().StepFrames(2);
    helpers::UIPrivacyPolicyBanner* banner = ui.PrivacyPolicyBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->m_bannerObjToEnable->ActiveInHierarchy());
    ExpectTextsFit(banner->GetGameObject(), "banner");
    ExpectInsideWindow(ScreenRectOf(*banner->m_bannerObjToEnable->GetComponent<RectTransform>()),
                       "the banner");
    if (portrait) {
        Capture("hud-banner");
    }
    GameManager::SaveDataManager()->SetHasUserConsentAdvertising(true);

    ui.OpenSettingsWindow();
    auto* settings = OpenedScreen<UISettingsWindow>("SettingsWindow");
    ASSERT_NE(settings, nullptr);
    ExpectTextsFit(settings->GetGameObject(), "settings");
    ExpectPanelClearOfLevelLabel(*settings, "settings");
    if (portrait) {
        Capture("settings");
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, GameScreensFit,
                         ::testing::Values(WindowSize{360, 640}, WindowSize{540, 960}, WindowSize{1080, 1920},
                                           WindowSize{800, 800}, WindowSize{1280, 720}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return SizeName(info.param);
                         });

TEST_F(GameScreensRender, TheHudsCoinsBarAndRivalLabelsFitAndTheWinsCoinsFlyOverTheWinScreen) {
    HUD& hud = *GameUIManager::Instance()->m_hud();
    auto& coins = *hud.GetGameObject().GetComponentInChildren<HUDCoins>(true);
    auto& bar = *hud.GetGameObject().GetComponentInChildren<HUDProgressBar>(true);
    auto& labels = *hud.GetGameObject().GetComponentInChildren<RivalLabels>(true);
    LevelManager::Instance()->StartGameplay();
    Input::QueueEvent({InputEvent::Type::MouseDown, 0, KeyCode::None, {270, 480}});
    m_host.Engine().StepFrames(90);
    const std::vector<uint8_t> play = Capture("hud_playing");
    ASSERT_GT(bar.Fill()->Image()->FillAmount(), 0.01f);

    // Clear of each other and of the top row's label and buttons, inside the screen.
    auto overlaps = [](const Rect& a, const Rect& b) {
        return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
    };
    auto onScreen = [](const Rect& r) {
        return r.x >= 0 && r.y >= 0 && r.XMax() <= float(kWidth) && r.YMax() <= float(kHeight);
    };
    const Rect counter = ScreenRectOf(*coins.Counter());
    const Rect course = ScreenRectOf(bar);
    for (const Rect* r : {&counter, &course}) {
        EXPECT_TRUE(onScreen(*r));
        EXPECT_FALSE(overlaps(*r, ScreenRectOf(*hud.m_buttonRestart)));
    }
    EXPECT_FALSE(overlaps(counter, course));
    EXPECT_FALSE(overlaps(course, ScreenRectOf(*hud.m_textLevel)));
    const Color gold(1.f, 0.79f, 0.16f);
    EXPECT_GT(CountNear(play, counter, gold), 200) << "the counter's coin";
    int shown = 0;
    for (const auto& label : labels.Labels()) {
        if (label.inUse && label.object->ActiveSelf()) {
            ++shown;
            auto& text = *label.text;
            EXPECT_GT(CountNear(play, ScreenRectOf(text), Color::White(), 0.1f), 20) << text.GetText();
        }
    }
    EXPECT_GT(shown, 0);
    Input::QueueEvent({InputEvent::Type::MouseUp, 0, KeyCode::None, {270, 480}});

    GameManager::Instance()->m_data->m_winScreenDelay = 0.f;
    LevelManager::Instance()->Win();
    auto winCoins = [] {
        helpers::UIElement* win = GameUIManager::Instance()->GetUIElement("WinScreen");
        return win ? win->GetGameObject().GetComponentInChildren<UIWinCoins>(true) : nullptr;
    };
    ASSERT_TRUE(StepUntil([&] { return winCoins() && winCoins()->IsOpen(); }, 240));
    m_host.Engine().StepFrames(20);
    const std::vector<uint8_t> flying = Capture("win_coins_flying");
    std::vector<helpers::UIMoveToTarget*> flyers;
    coins.OverlayCanvas()->GetGameObject().GetComponentsInChildren(flyers);
    ASSERT_FALSE(flyers.empty());
    int drawnOnTop = 0;
    for (auto* flyer : flyers) {
        // Only the flyer's middle: its rim and the panel around it are other colours.
        const Rect r = ScreenRectOf(*flyer);
        const Rect middle{r.x + r.width * 0.35f, r.y + r.height * 0.35f, r.width * 0.3f, r.height * 0.3f};
        drawnOnTop += CountNear(flying, middle, gold) > 0 ? 1 : 0;
    }
    EXPECT_GT(drawnOnTop, int(flyers.size()) / 2) << "drawn over the win screen";
    const Rect amount = ScreenRectOf(*winCoins()->m_textCoins);
    EXPECT_TRUE(onScreen(amount));
}
