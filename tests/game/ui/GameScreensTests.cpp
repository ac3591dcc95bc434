// The game's screens with the real content: the HUD's first touch, the win and lose screens after
// their delays in real time, Continue, Retry and Restart, message boxes over the HUD, and the level
// number after the game is left on the win screen, as a player meets them.
#include "ScratchDir.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/save/SaveDataFormat.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/UISettingsWindow.h"
#include "game/ui/UIWinScreen.h"
#include "helpers/EventManager.h"
#include "helpers/SaveDataFunctions.h"
#include "helpers/ScenePrefabManager.h"
#include "helpers/ui/UIMessageBox.h"
#include "helpers/ui/UIPrivacyPolicy.h"

#include "GameUIScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace engine;
using namespace game;

namespace {

// Plays the game the way a player does: input events are queued, frames are stepped, and the UI's
// state is read back. Quit and Launch can be called again within one test; both runs then share
// m_dataDir, so what the second run knows of the first comes through the save file.
class GameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        GameHost::RegisterAllTypes();
        Launch();
    }
    /// Starts the game on the fixture's data folder and lets it boot.
    void Launch() {
        // FirstStart clears m_consentGivenBefore before this runs; the other tests keep the
        // default true, so the consent window is out of their way.
        m_engine = game_ui_test::LaunchGame(m_dataDir.string(), m_consentGivenBefore);
        Frames(2);
        ASSERT_NE(GameUIManager::Instance(), nullptr);
    }
    void TearDown() override {
        // The engine goes first and the data path second, so the path stays set for as long as the
        // game exists.
        Quit();
        Application::SetPersistentDataPath("");
    }
    /// The game goes away at once, as when it is quit or killed: only what it saved remains.
    void Quit() { game_ui_test::QuitGame(m_engine); }

    // At the default step 30 frames are half a second. Tests of long delays pass dt = 0.1 instead,
    // so that 5 frames cover the same time.
    void Frames(int n, double dt = 1.0 / 60.0) { m_engine->StepFrames(n, dt); }
    // A click costs two frames, one for the press and one for the release. Tests that count frames
    // towards a delay or an animation have to add them.
    void Click(Vector2 p) {
        for (auto type : {InputEvent::Type::MouseMove, InputEvent::Type::MouseDown}) {
            Input::QueueEvent({type, 0, KeyCode::None, p});
        }
        // The press gets a frame of its own before the release is queued, so the UI meets the two
        // in separate frames.
        Frames(1);
        Input::QueueEvent({InputEvent::Type::MouseUp, 0, KeyCode::None, p});
        Frames(1);
    }
    // Read the position when it is needed, not in advance: the rectangle is the element's current
    // one on the screen, in the same coordinates that Click takes.
    static Vector2 CenterOf(Component& c) { return c.GetComponent<RectTransform>()->ScreenRect().Center(); }

    // These accessors look the object up again on each call. A restart replaces the LevelManager,
    // so a reference kept from Level() before it would dangle, while a new call to Level() finds
    // the new copy.
    GameUIManager& UI() { return *GameUIManager::Instance(); }
    HUD& Hud() { return *UI().m_hud(); }
    GameManagerData& Data() { return *GameManager::Instance()->m_data; }
    LevelManager& Level() { return *LevelManager::Instance(); }
    /// The first touch on the HUD's background, which starts the level.
    void StartLevel() {
        // The middle of a 540 × 960 screen. The touch must land on the HUD's bare background, so
        // no window may be open over that point.
        Click({270, 480});
        // A failed ASSERT in a helper leaves the helper, not the calling test, which carries on
        // with its next line.
        ASSERT_EQ(Level().m_state(), LevelState::Playing);
    }
    /// Neither screen is shown and nothing is dimmed.
    void ExpectNoScreen() {
        // Checks both what is visible and the popup count. A screen closed without being counted
        // down, or counted twice on opening, shows up in the count although nothing is on the
        // screen.
        EXPECT_EQ(Shown("WinScreen"), nullptr);
        EXPECT_EQ(Shown("LoseScreen"), nullptr);
        EXPECT_EQ(Shown("BlackBackground"), nullptr);
        EXPECT_EQ(UI().PopupWindowCount(), 0);
    }
    /// The screen's live copy when it is shown, else null.
    helpers::UIElement* Shown(const std::string& name) {
        // GetUIElement also returns a screen that has been closed, since its copy is kept for
        // reuse, so a non-null result does not mean it is visible. Being active in the hierarchy
        // decides.
        helpers::UIElement* e = UI().GetUIElement(name);
        return e && e->GetGameObject().ActiveInHierarchy() ? e : nullptr;
    }

    /// The save record says the player has been through the consent window (a later start).
    bool m_consentGivenBefore = true;
    // Declared before the engine and therefore destroyed after it, so the folder outlives the game
    // that writes to it.
    testing_support::ScratchDir m_dataDir{"holdrun-gamescreens"};
    std::unique_ptr<Engine> m_engine;
    LogCapture m_log;
};

} // namespace

TEST_F(GameScreens, TheFirstTouchOnTheBackgroundStartsTheLevel) {
    ASSERT_NE(UI().m_hud(), nullptr);
    EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 1") << "a fresh save";
    // Has to be an ASSERT, because element 0 is read right below.
    ASSERT_EQ(Hud().m_menuObjs.size(), 1u);
    EXPECT_TRUE(Hud().m_menuObjs[0]->ActiveSelf()) << "shown after the level load";
    EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart);

    Vector2 touch;
    // The UI names a point where a touch reaches the HUD. It returns false when the HUD is
    // covered, as under the consent window in the first-start test.
    ASSERT_TRUE(UI().TryGetHudTouchPosition(touch));
    Click(touch);
    EXPECT_EQ(Level().m_state(), LevelState::Playing);
    EXPECT_FALSE(Hud().m_menuObjs[0]->ActiveSelf());
}

TEST_F(GameScreens, TheRestartButtonReloadsTheLevel) {
    Click({270, 480});
    // A Ref turns false once its object is destroyed, which is how the test can tell a reloaded
    // level from one merely set back to its first state.
    Ref<LevelManager> before = &Level();
    Click(CenterOf(*Hud().m_buttonRestart));
    Frames(1);
    EXPECT_FALSE(before) << "the old copy is gone";
    EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart);
    // A restart reloads the current level and must not move the index on.
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 0);
    EXPECT_TRUE(Hud().m_menuObjs[0]->ActiveSelf());
}

TEST_F(GameScreens, WinScreenOpensAfterItsDelayInRealTimeAndContinueGoesOn) {
    Data().m_winScreenDelay = 0.5f;
    Click({270, 480});
    // At this scale six frames of 0.1 s are 0.6 s of real time but 0.06 s of game time. A delay
    // counted in game time would still be running at the check that expects the screen.
    Time::SetTimeScale(0.1f); // the delay runs in real time regardless
    Level().Win();
    // 0.4 s of the 0.5 s delay have passed here; the two frames further down bring it to 0.6 s and
    // the screen opens.
    Frames(4, 0.1);
    EXPECT_EQ(Shown("WinScreen"), nullptr);
    Frames(2, 0.1);
    ASSERT_NE(Shown("WinScreen"), nullptr);
    EXPECT_EQ(UI().PopupWindowCount(), 1);
    EXPECT_NE(Shown("BlackBackground"), nullptr);
    Time::SetTimeScale(1.f);
    Frames(30);
    auto* win = static_cast<UIWinScreen*>(Shown("WinScreen"));
    EXPECT_FALSE(win->IsPlayingAnimation()) << "opened";
    Vector2 button;
    // The first argument picks the screen: true asks for the win screen's button, false for the
    // lose screen's.
    EXPECT_FALSE(UI().TryGetScreenButtonPosition(false, button)) << "no lose screen";
    ASSERT_TRUE(UI().TryGetScreenButtonPosition(true, button));
    EXPECT_EQ(button, CenterOf(*win->m_buttonContinue));

    Click(button);
    // While the screen plays its closing the button is still drawn, but no position is offered, so
    // a caller cannot press Continue a second time.
    EXPECT_FALSE(UI().TryGetScreenButtonPosition(true, button)) << "closing";
    EXPECT_TRUE(win->IsClosing()) << "plays its closing";
    Frames(30);
    EXPECT_EQ(Shown("WinScreen"), nullptr);
    EXPECT_EQ(UI().GetUIElement("WinScreen"), win) << "kept for the next level";
    EXPECT_EQ(Shown("BlackBackground"), nullptr);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
    EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 2");
    EXPECT_TRUE(Hud().m_menuObjs[0]->ActiveSelf());
}

TEST_F(GameScreens, TheWinScreenFadesInAndOutAsOne) {
    // With no delay the screen opens on the frame after the win, which makes the fade's start
    // known to the frame.
    Data().m_winScreenDelay = 0.f;
    Click({270, 480});
    Level().Win();
    Frames(1);
    auto* win = static_cast<UIWinScreen*>(Shown("WinScreen"));
    ASSERT_NE(win, nullptr);
    std::vector<Graphic*> graphics;
    // The first graphic found is taken as the panel and serves as the measure for the others, so
    // the panel's own graphic has to come first in this list.
    win->GetGameObject().GetComponentsInChildren(graphics);
    ASSERT_GE(graphics.size(), 4u) << "panel, title, text, button";
    auto alphas = [&] {
        std::vector<float> out;
        for (Graphic* g : graphics) {
            out.push_back(g->GetColor().a);
        }
        return out;
    };
    // Every graphic's alpha is the panel's fade times its own full alpha, at any moment.
    auto expectFadingTogether = [&](const std::vector<float>& now, const std::vector<float>& full) {
        // The panel's share of its full alpha gives the common fade. With the panel at 0.5 of a
        // full 1.0, a graphic whose full alpha is 0.8 must stand at 0.4.
        const float fade = now[0] / full[0];
        // The bounds make sure the sample was taken in mid-fade. At a fade of 0 or 1 the
        // comparison below could pass without showing that the graphics move together.
        EXPECT_GT(fade, 0.05f);
        EXPECT_LT(fade, 0.95f);
        for (size_t i = 1; i < graphics.size(); ++i) {
            EXPECT_NEAR(now[i], fade * full[i], 1e-4f) << graphics[i]->GetGameObject().Name();
        }
    };
    Frames(8); // part-way through the fade-in
    // Kept for later: the full alphas it is compared with are known only once the screen has
    // finished opening.
    const std::vector<float> fadingIn = alphas();
    Frames(30);
    // Without this, alphas from a fade still running would be taken as the full ones and both
    // comparisons would be measured against wrong values.
    ASSERT_FALSE(win->IsPlayingAnimation());
    const std::vector<float> opened = alphas();
    expectFadingTogether(fadingIn, opened);

    Click(CenterOf(*win->m_buttonContinue));
    Frames(4); // part-way through the fade-out
    expectFadingTogether(alphas(), opened);
}

TEST_F(GameScreens, LoseScreenRetryLoadsTheSameLevel) {
    Click({270, 480});
    Ref<LevelManager> before = &Level();
    Level().Fail();
    // 50 frames are 0.83 s, still inside the delay. The next 30 make it 1.33 s, and 30 more let
    // the opening play before the button is clicked.
    Frames(50); // default delay 1 s
    EXPECT_EQ(Shown("LoseScreen"), nullptr);
    Frames(30);
    auto* lose = static_cast<UILoseScreen*>(Shown("LoseScreen"));
    ASSERT_NE(lose, nullptr);
    Frames(30);
    Click(CenterOf(*lose->m_buttonRetry));
    Frames(30);
    EXPECT_EQ(Shown("LoseScreen"), nullptr);
    EXPECT_FALSE(before);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 0);
    EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart);
    EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 1");
}

TEST_F(GameScreens, ScreenDelaysOpenOnALaterFrameAndRestartOnANewEnd) {
    Data().m_winScreenDelay = 0.f;
    // The UI is told directly and no level is won or lost, so the test sees the delays of the
    // screens alone.
    UI().OnLevelCompleted(0);
    EXPECT_EQ(Shown("WinScreen"), nullptr) << "not within the call";
    Frames(1);
    EXPECT_NE(Shown("WinScreen"), nullptr);
    // The screen is closed and given half a second to play out, so that the next part starts with
    // it hidden.
    UI().DeactivateUIElement(UI().GetUIElement("WinScreen"));
    Frames(30);

    // A second end while the delay runs restarts it; a completion and a failure open both.
    Data().m_winScreenDelay = 0.5f;
    Data().m_loseScreenDelay = 0.8f;
    UI().OnLevelCompleted(0);
    Frames(3, 0.1);
    UI().OnLevelCompleted(0);
    UI().OnLevelFailed(0);
    // Counted from the first completion this is 0.7 s, past its 0.5 s, so a delay that had not
    // been restarted would have opened the screen by now.
    Frames(4, 0.1);
    EXPECT_EQ(Shown("WinScreen"), nullptr) << "0.4 s into the restarted delay";
    // 0.6 s after the second end: beyond the win delay of 0.5 s, short of the lose delay of 0.8 s.
    // The last three frames reach 0.9 s and open the lose screen as well.
    Frames(2, 0.1);
    EXPECT_NE(Shown("WinScreen"), nullptr);
    EXPECT_EQ(Shown("LoseScreen"), nullptr);
    Frames(3, 0.1);
    EXPECT_NE(Shown("LoseScreen"), nullptr);
    EXPECT_EQ(UI().PopupWindowCount(), 2);
}

TEST_F(GameScreens, ContinueWithoutSubscribersStillClosesTheScreen) {
    // Takes the game manager off the event, so nothing loads the next level. That is why the level
    // index is still 0 at the end although Continue was pressed.
    UIWinScreen::OnWinContinue.Unsubscribe(GameManager::Instance(), &GameManager::OnWinContinue);
    UI().OnLevelCompleted(0);
    // The delay is left as the content sets it, and the test relies on it being over within one
    // frame.
    Frames(1);
    auto* win = static_cast<UIWinScreen*>(Shown("WinScreen"));
    ASSERT_NE(win, nullptr);
    win->OnClickedContinue();
    Frames(30);
    EXPECT_EQ(Shown("WinScreen"), nullptr);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 0);
    // The event is a static member shared by all win screens, so the subscription is put back
    // before the game is taken down.
    UIWinScreen::OnWinContinue.Subscribe(GameManager::Instance(), &GameManager::OnWinContinue);
}

TEST_F(GameScreens, WinningAgainAfterARestartUnderTheWinScreenShowsItOnceAndContinueClearsIt) {
    StartLevel();
    Level().Win();
    Frames(30);
    ASSERT_NE(Shown("WinScreen"), nullptr);
    Click(CenterOf(*Hud().m_buttonRestart)); // the HUD stays usable under the win screen
    Frames(30);
    ExpectNoScreen();
    EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 1") << "the won level is played again";

    StartLevel();
    Level().Win();
    Frames(30);
    auto* win = static_cast<UIWinScreen*>(Shown("WinScreen"));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(UI().PopupWindowCount(), 1);
    // Reports the same completion while the screen is already up. Opening it a second time would
    // raise the popup count to 2, and one Continue would then not bring it back to 0.
    UI().OnLevelCompleted(0); // a completion reported again while it is open
    Frames(30);
    EXPECT_EQ(UI().PopupWindowCount(), 1) << "one screen open, counted once";
    Click(CenterOf(*win->m_buttonContinue));
    Frames(30);
    ExpectNoScreen();
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
    EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 2");
}

TEST_F(GameScreens, ARestartClosesThePreviousAttemptsScreensAndCancelsTheirDelays) {
    struct Case {
        const char* name;
        bool win;
        int framesBeforeRestart; // at 60 frames a second; both delays are 1 s here
    };
    const Case cases[] = {
        {"during the lose delay", false, 20},
        {"during the win delay", true, 20},
        {"under the open lose screen", false, 90},
        {"under the open win screen", true, 90},
    };
    Data().m_winScreenDelay = 1.f;
    Data().m_loseScreenDelay = 1.f;
    // The cases run one after another in the same game, so each has to hand over a level that is
    // waiting for its first touch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLevel();
        c.win ? Level().Win() : Level().Fail();
        // 20 frames are 0.33 s, inside the 1 s delay; 90 are 1.5 s, by which time the screen is
        // open.
        Frames(c.framesBeforeRestart);
        Click(CenterOf(*Hud().m_buttonRestart));
        EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart) << "a new attempt";
        Frames(30); // an open screen plays its closing
        StartLevel();
        // Together with the clicks and the 30 frames above, more than two seconds have passed
        // since the restart. A delay that survived it would have opened its screen over the new
        // attempt.
        Frames(90); // past where the old delay would have ended
        ExpectNoScreen();
        EXPECT_EQ(Level().m_state(), LevelState::Playing);
        // Leaves the level waiting again, as StartLevel in the next case expects.
        Click(CenterOf(*Hud().m_buttonRestart));
    }
}

TEST_F(GameScreens, UnderAMessageBoxTheHudsBackgroundAndButtonsStayLocked) {
    const int ok = int(helpers::MessageBoxResponse::OK);
    helpers::UIMessageBox* older = UI().OpenMessageBox("1", "first", ok, nullptr, {}, false);
    helpers::UIMessageBox* newer = UI().OpenMessageBox("2", "second", ok, nullptr, {}, false);
    ASSERT_TRUE(older && newer);
    Frames(30);
    // A point of the HUD's bare background, clear of the boxes.
    const Vector2 background{270, 60};
    // Proves that the HUD itself is the topmost graphic at this point. A click that does nothing
    // there is then refused by the lock and not merely caught by a box lying over it.
    Graphic* hit = EventSystem::RaycastTopmost(background);
    ASSERT_TRUE(hit && &hit->GetGameObject() == &Hud().GetGameObject());
    // Remembers the level from before the clicks; a restart would destroy it, and the comparison
    // with the current instance would fail.
    Ref<LevelManager> level = &Level();
    auto expectLocked = [&] {
        Click(background);
        Click(CenterOf(*Hud().m_buttonRestart));
        Frames(1);
        EXPECT_EQ(level.Get(), LevelManager::Instance()) << "not restarted";
        EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart) << "not started";
        EXPECT_TRUE(Hud().m_menuObjs[0]->ActiveSelf());
    };
    expectLocked();
    // The lock has to last until the last box is gone. A plain on/off flag cleared by the first
    // close would let the clicks below through.
    UI().CloseMessageBox(older); // the older one first: the newer one still holds the HUD
    Frames(30);
    expectLocked();
    UI().CloseMessageBox(newer);
    Frames(30);
    Click(background);
    EXPECT_EQ(Level().m_state(), LevelState::Playing);
}

TEST_F(GameScreens, LeftOnTheWinScreenTheGameComesBackNumberingTheLevelItPlays) {
    struct Case {
        const char* name;
        std::function<void()> beforeQuit;
    };
    const Case cases[] = {
        {"quit on the open win screen",
         [&] {
             Frames(30);
         }},
        {"killed in the win delay",
         [&] {
             Data().m_winScreenDelay = 1.f;
             Frames(10);
         }},
        {"restarted under the win screen, then quit",
         [&] {
             Frames(30);
             Click(CenterOf(*Hud().m_buttonRestart));
         }},
    };
    // Read while a game is running, because the path is needed again after Quit has taken the save
    // manager away.
    const std::string savePath = GameManager::SaveDataManager()->FilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty record. After the first case the old game stands at LEVEL
        // 3, so the LEVEL 1 check below also catches progress carried over.
        std::filesystem::remove(savePath);
        Quit();
        Launch();
        EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 1");
        StartLevel();
        Level().Win();
        c.beforeQuit();
        EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 1") << "the won level is still on screen";
        Quit();
        // Pins the exact size of the written file, so a change to the record's layout shows up
        // here and needs this number looked at.
        EXPECT_EQ(std::filesystem::file_size(savePath), 445u);

        Launch();
        // The win alone has moved the saved index from 0 to 1, without Continue being pressed. The
        // HUD of the earlier run kept showing LEVEL 1 because that level was still on the screen.
        EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
        EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 2");
        // And it stays in step with the levels played.
        StartLevel();
        Level().Win();
        Frames(30);
        auto* win = static_cast<UIWinScreen*>(Shown("WinScreen"));
        ASSERT_NE(win, nullptr);
        Click(CenterOf(*win->m_buttonContinue));
        Frames(30);
        // One win after the relaunch moves the index by one, from 1 to 2. Counting both the win
        // and Continue would give 3.
        EXPECT_EQ(GameManager::CurrentLevelIndex(), 2);
        EXPECT_EQ(Hud().m_textLevel->GetText(), "LEVEL 3");
    }
}

namespace {

/// The game's first start: no save record yet.
class FirstStart : public GameScreens {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which launches the game with this value.
        m_consentGivenBefore = false;
        GameScreens::SetUp();
    }
    helpers::UIPrivacyPolicy* Consent() {
        // The window's object can still be found after it was closed, so the manager is asked
        // whether it is active first; null means that no consent window is shown.
        return UI().IsPrivacyPolicyWindowActive()
                   ? static_cast<helpers::UIPrivacyPolicy*>(UI().GetUIElement("PrivacyPolicy"))
                   : nullptr;
    }
    /// The player's tap on the first shown button of the list.
    void Tap(const std::vector<Ref<Button>>& buttons) {
        // The window's lists can hold buttons of pages that are hidden at the moment. The one
        // active in the hierarchy belongs to the page the player sees.
        for (const auto& b : buttons) {
            if (b->GetGameObject().ActiveInHierarchy()) {
                Click(CenterOf(*b));
                return;
            }
        }
        // Records the failure and returns; the test goes on, and its next check of the window's
        // state will usually fail too.
        ADD_FAILURE() << "no button of the list is shown";
    }
};

/// The save file as the game wrote it.
SaveData SavedRecord() {
    const auto graph = helpers::SaveDataFunctions::Load(GameManager::SaveDataManager()->FilePath());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. On a missing or unreadable file the failure is recorded and a
    // default record is returned.
    EXPECT_TRUE(graph.has_value());
    const auto saved = graph ? SaveDataFormat::FromGraph(*graph) : std::nullopt;
    EXPECT_TRUE(saved.has_value());
    return saved.value_or(SaveData{});
}

} // namespace

TEST_F(FirstStart, TheConsentWindowComesFirstAndAcceptAllStoresBothConsents) {
    helpers::UIPrivacyPolicy* consent = Consent();
    ASSERT_NE(consent, nullptr) << "shown at start";
    EXPECT_EQ(consent->State(), helpers::PrivacyPolicyState::Welcome);
    EXPECT_FALSE(UI().IsPrivacyPolicyDone());
    EXPECT_EQ(UI().PopupWindowCount(), 1);
    EXPECT_FALSE(UI().PrivacyPolicyBanner()->m_bannerObjToEnable->ActiveSelf()) << "the step is not done";
    EXPECT_FALSE(m_log.Contains(LogLevel::Error, ""));

    // A touch on the window or beside it does not reach the HUD's first touch.
    for (Vector2 p : {Vector2{270, 480}, Vector2{270, 20}, Vector2{10, 900}}) {
        Click(p);
        EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart) << p.x << ", " << p.y;
    }
    Vector2 hud;
    EXPECT_FALSE(UI().TryGetHudTouchPosition(hud)) << "the HUD is covered";

    Vector2 acceptAll;
    ASSERT_TRUE(UI().TryGetPrivacyPolicyAcceptAllPosition(acceptAll));
    Click(acceptAll);
    EXPECT_EQ(Consent(), nullptr) << "closed";
    EXPECT_FALSE(UI().TryGetPrivacyPolicyAcceptAllPosition(acceptAll));
    EXPECT_TRUE(UI().IsPrivacyPolicyDone());
    EXPECT_EQ(UI().PopupWindowCount(), 0);
    // Read back from the file, not from the running game, so this shows that the consents were
    // written and not just remembered.
    const SaveData saved = SavedRecord();
    EXPECT_TRUE(saved.m_hasSeenPrivacyPolicy);
    EXPECT_TRUE(saved.m_hasConsentAnalytics);
    EXPECT_TRUE(saved.m_hasConsentAdvertising);
    EXPECT_FALSE(UI().PrivacyPolicyBanner()->m_bannerObjToEnable->ActiveSelf()) << "nothing is missing";

    StartLevel();

    // A later start: the window closes itself at once and the step is done.
    Quit();
    // m_consentGivenBefore is still false here, so the finished step has to come from what the
    // first run saved in the folder.
    Launch();
    EXPECT_EQ(Consent(), nullptr);
    EXPECT_TRUE(UI().IsPrivacyPolicyDone());
    EXPECT_EQ(UI().PopupWindowCount(), 0);
    EXPECT_EQ(Shown("BlackBackground"), nullptr);
    StartLevel();
}

TEST_F(FirstStart, ClosingWithAConsentOffShowsTheBannerWhichReopensTheToggles) {
    helpers::UIPrivacyPolicy* consent = Consent();
    ASSERT_NE(consent, nullptr);
    Tap(consent->m_buttonsManageDataSettings);
    ASSERT_EQ(consent->State(), helpers::PrivacyPolicyState::DataSettingsManager);
    EXPECT_FALSE(consent->m_toggleAcceptAnalytics->IsOn()) << "as stored: nothing given yet";
    EXPECT_FALSE(consent->m_toggleAcceptAdvertising->IsOn());
    Click(CenterOf(*consent->m_toggleAcceptAnalytics));
    EXPECT_TRUE(consent->m_toggleAcceptAnalytics->IsOn());
    Tap(consent->m_buttonsAccept);
    // Accept with a consent switched off does not close the window; it leads to the warning page,
    // where the player confirms the choice or changes it.
    EXPECT_EQ(consent->State(), helpers::PrivacyPolicyState::DataSettingsWarning) << "advertising is off";
    Tap(consent->m_buttonsClose); // "keep my choice"
    EXPECT_EQ(Consent(), nullptr);
    SaveData saved = SavedRecord();
    EXPECT_TRUE(saved.m_hasSeenPrivacyPolicy);
    // The choice was stored as made: analytics on, advertising off. The missing one is what brings
    // up the banner.
    EXPECT_TRUE(saved.m_hasConsentAnalytics);
    EXPECT_FALSE(saved.m_hasConsentAdvertising);

    Frames(1);
    GameObject& banner = *UI().PrivacyPolicyBanner()->m_bannerObjToEnable;
    ASSERT_TRUE(banner.ActiveInHierarchy());
    EXPECT_EQ(UI().PopupWindowCount(), 0) << "the banner is no popup";
    // The first touch still starts the level through the HUD, beside the banner.
    Vector2 hud;
    EXPECT_TRUE(UI().TryGetHudTouchPosition(hud));

    Click(CenterOf(*UI().PrivacyPolicyBanner()->m_buttonOpenPrivacyPolicy));
    consent = Consent();
    ASSERT_NE(consent, nullptr) << "reopened";
    EXPECT_EQ(consent->State(), helpers::PrivacyPolicyState::DataSettingsManager);
    // The toggles show the stored choices on reopening, not the off state they had on the first
    // visit.
    EXPECT_TRUE(consent->m_toggleAcceptAnalytics->IsOn());
    EXPECT_FALSE(consent->m_toggleAcceptAdvertising->IsOn());
    Tap(consent->m_buttonsAcceptAll);
    Frames(1);
    EXPECT_FALSE(banner.ActiveSelf());
    saved = SavedRecord();
    EXPECT_TRUE(saved.m_hasConsentAdvertising);
    // None of the clicks since the start, on either window or on the banner, started the level
    // underneath.
    EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart) << "no touch went through to the HUD";
}

TEST_F(GameScreens, TheSettingsWindowChangesAndSavesTheSettings) {
    ASSERT_TRUE(Hud().m_buttonSettings);
    Click(CenterOf(*Hud().m_buttonSettings));
    Frames(30);
    auto* settings = static_cast<UISettingsWindow*>(Shown("SettingsWindow"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(UI().PopupWindowCount(), 1);
    EXPECT_FALSE(settings->PausesLevel()) << "opened between attempts";
    // A touch beside the window does not start the level through it.
    Click({270, 30});
    EXPECT_EQ(Level().m_state(), LevelState::WaitingToStart);

    struct Case {
        const char* name;
        Ref<Toggle> toggle;
        // A pointer to the member of Settings that the toggle controls, so one loop can check all
        // three against the record with .* .
        bool Settings::*field;
    };
    const Case cases[] = {{"sound", settings->m_toggleSound, &Settings::sfxOn},
                          {"music", settings->m_toggleMusic, &Settings::musicOn},
                          {"vibration", settings->m_toggleVibration, &Settings::vibration}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.toggle);
        EXPECT_TRUE(c.toggle->IsOn()) << "from the record";
        Click(CenterOf(*c.toggle));
        EXPECT_FALSE(c.toggle->IsOn());
        EXPECT_FALSE(GameManager::SaveDataManager()->Data().m_settings.*c.field);
        // The line above looks at the record in memory, this one at the file, while the window is
        // still open.
        EXPECT_FALSE(SavedRecord().m_settings.*c.field) << "saved at once";
        Click(CenterOf(*c.toggle));
        EXPECT_TRUE(SavedRecord().m_settings.*c.field);
    }

    // The quality level steps through the project's levels by name and comes round again.
    const auto& levels = ProjectSettings::Current().qualityLevels;
    // The loop below counts modulo 3 and indexes this list, so a project with another number of
    // levels needs both changed.
    ASSERT_EQ(levels.size(), 3u);
    for (int step = 1; step <= 3; ++step) {
        Click(CenterOf(*settings->m_buttonGraphics));
        Frames(1);
        // Steps 1, 2 and 3 expect levels 1, 2 and 0. This holds only if the record starts at level
        // 0.
        const int expected = step % 3;
        EXPECT_EQ(SavedRecord().m_settings.graphicsQuality, expected);
        EXPECT_EQ(settings->m_textGraphics->GetText(), levels[size_t(expected)].name);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), expected) << "the game manager applies it";
    }

    // Closes through the first close button of the list; the test of the window in play uses the
    // last one.
    Click(CenterOf(*settings->m_buttonsClose.front()));
    Frames(30);
    EXPECT_EQ(Shown("SettingsWindow"), nullptr);
    EXPECT_EQ(UI().PopupWindowCount(), 0);
    StartLevel();
}

TEST_F(GameScreens, InPlayTheSettingsWindowPausesTheLevelAndItsPrivacyButtonOpensTheToggles) {
    StartLevel();
    Click(CenterOf(*Hud().m_buttonSettings));
    auto* settings = static_cast<UISettingsWindow*>(Shown("SettingsWindow"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->PausesLevel());
    // Checked right after the click with no further frames: the pause must not wait for the
    // window's opening to finish.
    EXPECT_EQ(Time::TimeScale(), 0.f);
    Frames(30); // its opening plays in real time

    Click(CenterOf(*settings->m_buttonPrivacy));
    ASSERT_TRUE(UI().IsPrivacyPolicyWindowActive()) << "forced, though every consent was given";
    auto* consent = static_cast<helpers::UIPrivacyPolicy*>(UI().GetUIElement("PrivacyPolicy"));
    EXPECT_EQ(consent->State(), helpers::PrivacyPolicyState::DataSettingsManager);
    EXPECT_TRUE(consent->m_toggleAcceptAnalytics->IsOn());
    EXPECT_GT(consent->GetTransform().GetSiblingIndex(), settings->GetTransform().GetSiblingIndex())
        << "above the settings window";
    Click(CenterOf(*consent->m_buttonsAccept.front()));
    EXPECT_FALSE(UI().IsPrivacyPolicyWindowActive());
    EXPECT_NE(Shown("SettingsWindow"), nullptr) << "the settings window is still open";
    // Closing the consent window must not give the level its time back while the settings window
    // that paused it is still open.
    EXPECT_EQ(Time::TimeScale(), 0.f);

    // Opening it again while open changes nothing; closing it gives the level its time back.
    UI().OpenSettingsWindow();
    EXPECT_EQ(UI().PopupWindowCount(), 1);
    Click(CenterOf(*settings->m_buttonsClose.back()));
    Frames(30);
    EXPECT_EQ(Shown("SettingsWindow"), nullptr);
    EXPECT_EQ(Time::TimeScale(), 1.f);
    // The attempt continues where it was paused; the windows neither ended nor restarted it.
    EXPECT_EQ(Level().m_state(), LevelState::Playing);
}
