// The HUD's rewards with the real content: the coin counter from the saved coins, the win's coins
// flying from the win screen (and the rewarded video's second burst), the floating "+N" from its
// pool, the course bar following the player, and the labels over the rivals.
#include "ScratchDir.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/level/CourseProgress.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/HUDCoins.h"
#include "game/ui/HUDProgressBar.h"
#include "game/ui/RivalLabels.h"
#include "game/ui/RunnerDisplayName.h"
#include "game/ui/UIWinCoins.h"
#include "helpers/EventManager.h"
#include "helpers/HelperFunctions.h"
#include "helpers/ui/widgets/CurrencyDisplayManager.h"
#include "helpers/ui/widgets/UIFadingText.h"
#include "helpers/ui/widgets/UIFillImage.h"
#include "helpers/ui/widgets/UIFlyerSpawner.h"
#include "helpers/ui/widgets/UIMoveToTarget.h"
#include "helpers/ui/widgets/UISpaceConverter.h"

#include "GameUIScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace game;

namespace {

// Runs the whole game headless on a scratch data folder and steps it frame by frame, feeding in
// pointer events and comparing what the HUD shows with what the game has stored. Launch builds the
// game and Quit destroys it, but the folder outlives both, so a test can restart and see what was
// saved. The lookup helpers go through the game's singletons on every call, which keeps them valid
// after a restart; pointers taken from them do not survive Quit.
class HUDRewards : public ::testing::Test {
protected:
    // Types are registered before Launch loads the prefabs. A failed ASSERT inside Launch during
    // this call makes googletest skip the test body.
    void SetUp() override {
        GameHost::RegisterAllTypes();
        Launch();
    }
    void Launch() {
        m_engine = game_ui_test::LaunchGame(m_dataDir.string());
        Frames(2);
        ASSERT_NE(GameUIManager::Instance(), nullptr);
        ASSERT_NE(Coins(), nullptr);
    }
    void Quit() { game_ui_test::QuitGame(m_engine); }
    // The engine is destroyed while the data path still names the scratch folder, and the path is
    // cleared only afterwards.
    void TearDown() override {
        Quit();
        Application::SetPersistentDataPath("");
    }
    void Frames(int n, double dt = 1.0 / 60.0) { m_engine->StepFrames(n, dt); }
    // Only queues the event, at the middle of the 540 x 960 screen; the game sees it when a frame
    // is stepped.
    void Pointer(InputEvent::Type type) { Input::QueueEvent({type, 0, KeyCode::None, {270, 480}}); }
    // Taps to start: the press and the release get a frame each, so the input is seen both down
    // and up. The pointer is up on return, so a test that wants the player to run must queue its
    // own MouseDown.
    void StartLevel() {
        Pointer(InputEvent::Type::MouseMove);
        Pointer(InputEvent::Type::MouseDown);
        Frames(1);
        Pointer(InputEvent::Type::MouseUp);
        Frames(1);
        ASSERT_EQ(Level().m_state(), LevelState::Playing);
    }

    // Gives null when there is no HUD or no coins under it, which Launch asserts against. Counter,
    // Spawner and the other HUD helpers dereference without a check and rely on that assert.
    HUDCoins* Coins() {
        HUD* hud = GameUIManager::Instance()->m_hud();
        return hud ? hud->GetGameObject().GetComponentInChildren<HUDCoins>(true) : nullptr;
    }
    helpers::CurrencyDisplayManager& Counter() { return *Coins()->Counter(); }
    helpers::UIFlyerSpawner& Spawner() { return *Counter().m_flyerSpawner; }
    std::string CounterText() {
        return Counter().GetTransform().Find("Label")->GetGameObject().GetComponent<Text>()->GetText();
    }
    template <class T> T& InHud() {
        return *GameUIManager::Instance()->m_hud()->GetGameObject().GetComponentInChildren<T>(true);
    }
    LevelManager& Level() { return *LevelManager::Instance(); }
    GameManagerData& Data() { return *GameManager::Instance()->m_data; }
    // May give null, so the wait loops test the pointer before asking IsOpen.
    UIWinCoins* WinCoins() {
        helpers::UIElement* win = GameUIManager::Instance()->GetUIElement("WinScreen");
        return win ? win->GetGameObject().GetComponentInChildren<UIWinCoins>(true) : nullptr;
    }
    /// The floating texts lent out now, with their texts.
    std::vector<std::string> FloatingTexts() {
        std::vector<helpers::UIFadingText*> texts;
        // Without the second argument the search leaves out inactive objects, so texts resting in
        // the pool are not counted. The pool test passes true to count those too.
        Coins()->OverlayCanvas()->GetGameObject().GetComponentsInChildren(texts);
        std::vector<std::string> out;
        for (auto* t : texts) {
            out.push_back(t->TextString());
        }
        return out;
    }
    /// Wins the level and steps until the win screen has opened.
    void WinAndWaitForTheScreen() {
        Level().Win();
        // Waits at most 240 frames, 4 s at the default step, so the win screen's delay and opening
        // must fit in that.
        for (int i = 0; i < 240 && !(WinCoins() && WinCoins()->IsOpen()); ++i) {
            Frames(1);
        }
        ASSERT_TRUE(WinCoins() && WinCoins()->IsOpen());
    }
    /// Steps until the counter shows expected and every flyer has landed (at most 6 s).
    void SettleCoins(int64_t expected) {
        // Both conditions matter: the loop goes on while the value is short or a flyer is still in
        // the air. Running out of frames reports nothing here; the caller's own checks then fail.
        for (int i = 0; i < 360 && (Counter().CurrentValue() != expected || Spawner().FlyersActive()); ++i) {
            Frames(1);
        }
        Frames(2);
    }

    // Declared before the engine so that it is destroyed after it.
    testing_support::ScratchDir m_dataDir{"holdrun-hudrewards"};
    std::unique_ptr<Engine> m_engine;
    LogCapture m_log;
};

} // namespace

TEST_F(HUDRewards, TheCounterStartsAtTheSavedCoinsAndTheWinsCoinsFlyFromTheWinScreen) {
    // Nothing is saved explicitly before Quit, so the relaunched counter can read 50 only if the
    // coins reached the data folder by themselves.
    GameManager::Progress()->AddCoins(50);
    Quit();
    Launch();
    EXPECT_EQ(Counter().CurrentValue(), 50) << "created with the saved coins";
    EXPECT_EQ(CounterText(), "50");

    // Set after the relaunch, which loads the tuning record anew. At 1/60 s a frame, 0.3 s is 18
    // frames, so the 10 frames stepped after the win end inside the delay.
    Data().m_winScreenDelay = 0.3f;
    StartLevel();
    Level().Win();
    const int64_t won = GameManager::Instance()->LastWinCoins();
    ASSERT_GT(won, 0);
    EXPECT_EQ(GameManager::Progress()->Coins(), 50 + won) << "saved at once";
    Frames(10);
    EXPECT_EQ(CounterText(), "50") << "waits for the win screen";
    EXPECT_FALSE(Spawner().SpawnInProgress());
    EXPECT_TRUE(FloatingTexts().empty());
    // Written out instead of calling WinAndWaitForTheScreen, because the counter's text has to be
    // checked on every frame of the wait.
    for (int i = 0; i < 240 && !(WinCoins() && WinCoins()->IsOpen()); ++i) {
        EXPECT_EQ(CounterText(), "50") << "waits while the screen opens";
        Frames(1);
    }
    ASSERT_TRUE(WinCoins() && WinCoins()->IsOpen());
    EXPECT_EQ(WinCoins()->m_textCoins->GetText(), "+" + std::to_string(won));

    // 12 frames are 0.2 s: long enough for flyers to be in the air, short enough that none has yet
    // changed the counter, which must still read 50 below.
    Frames(12); // a few bursts
    ASSERT_TRUE(Spawner().FlyersActive());
    std::vector<helpers::UIMoveToTarget*> flyers;
    Coins()->OverlayCanvas()->GetGameObject().GetComponentsInChildren(flyers);
    ASSERT_FALSE(flyers.empty()) << "drawn on the overlay canvas, above the win screen";
    EXPECT_GT(Coins()->OverlayCanvas()->m_sortingOrder,
              GameUIManager::Instance()->GetGameObject().GetComponent<Canvas>()->m_sortingOrder);
    for (auto* flyer : flyers) {
        EXPECT_EQ(flyer->Target(), Counter().m_flyerSpawnerData.endTransform.Get());
    }
    EXPECT_EQ(CounterText(), "50") << "counts once the coins arrive";
    SettleCoins(50 + won);
    EXPECT_EQ(Counter().CurrentValue(), 50 + won);
    EXPECT_EQ(CounterText(), std::to_string(50 + won));
    EXPECT_FALSE(Spawner().FlyersActive()) << "landed and given back";
}

TEST_F(HUDRewards, TheVideosExtraCoinsFlyInASecondBurstAndTheScreenShowsThreeTimesTheWin) {
    Data().m_winScreenDelay = 0.f;
    StartLevel();
    WinAndWaitForTheScreen();
    const int64_t won = GameManager::Instance()->LastWinCoins();
    SettleCoins(won);
    ASSERT_EQ(Counter().CurrentValue(), won);

    // The factor applies to the whole win and is not added on top: a win of 10 becomes 30, so the
    // second burst brings 20 and the counter goes from 10 to 30.
    ASSERT_TRUE(GameManager::Instance()->MultiplyLastWinCoins(3));
    EXPECT_EQ(WinCoins()->m_textCoins->GetText(), "+" + std::to_string(3 * won));
    Frames(12);
    EXPECT_TRUE(Spawner().FlyersActive()) << "a second burst";
    EXPECT_EQ(Counter().CurrentValue(), won) << "not yet counted";
    SettleCoins(3 * won);
    EXPECT_EQ(Counter().CurrentValue(), 3 * won);
    EXPECT_EQ(CounterText(), std::to_string(3 * won));
}

TEST_F(HUDRewards, CoinsAddedElsewhereCountAtOnceAndFloatAPlusThatGoesBackToItsPool) {
    StartLevel();
    Frames(2);
    GameManager::Progress()->AddCoins(7);
    Frames(2);
    EXPECT_FALSE(Spawner().SpawnInProgress()) << "no flyers without a win screen";
    EXPECT_EQ(FloatingTexts(), std::vector<std::string>{"+7"});
    Frames(30);
    EXPECT_GT(Counter().CurrentValue(), 0) << "counting without the flyers' wait";
    // Some 1.5 s have now passed since the coins were added, enough for both the count and the
    // floating text to end.
    Frames(60);
    EXPECT_EQ(CounterText(), "7");
    EXPECT_TRUE(FloatingTexts().empty()) << "given back after its steps";

    // The pool is reused: four additions in a row float four texts, none made anew.
    std::vector<helpers::UIFadingText*> before;
    // Taken once the "+7" is back, with inactive objects included, so it is the size of the whole
    // pool.
    Coins()->OverlayCanvas()->GetGameObject().GetComponentsInChildren(before, true);
    // The additions are two frames apart, far less than a text's life, so all four float at once.
    // An equal total afterwards shows that the pool already held enough.
    for (int i = 0; i < 4; ++i) {
        GameManager::Progress()->AddCoins(1);
        Frames(2);
    }
    EXPECT_EQ(FloatingTexts().size(), 4u);
    std::vector<helpers::UIFadingText*> after;
    Coins()->OverlayCanvas()->GetGameObject().GetComponentsInChildren(after, true);
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(HUDRewards, TheBarFollowsThePlayersCourseProgressAndEmptiesOnALoad) {
    auto& bar = InHud<HUDProgressBar>();
    helpers::UIFillImage& fill = *bar.Fill();
    EXPECT_FLOAT_EQ(fill.Image()->FillAmount(), 0.f);
    StartLevel();
    Pointer(InputEvent::Type::MouseDown); // hold to run
    Frames(120);
    // Works out the expected progress separately from the bar, from the player's position on the
    // same level.
    CourseProgress progress;
    ASSERT_TRUE(progress.Bind(&Level()));
    const float along = progress.Of(Level().m_player()->GetTransform().Position());
    ASSERT_GT(along, 0.02f);
    // The target follows the player closely, while the drawn fill springs after it and may lag.
    // The fill is therefore only held between 0 and the progress plus a small margin.
    EXPECT_NEAR(fill.TargetValue(), along, 0.01f);
    EXPECT_GT(fill.Image()->FillAmount(), 0.f);
    EXPECT_LE(fill.Image()->FillAmount(), along + 0.01f);
    // Let go before the restart, so that a held press does not set the player running in the new
    // attempt and lift the bar off zero.
    Pointer(InputEvent::Type::MouseUp);
    Frames(1);

    GameManager::Instance()->RestartLevel();
    Frames(2);
    // The fill's spring keeps its speed through the reset, which moves it by a hair at most.
    EXPECT_NEAR(fill.Image()->FillAmount(), 0.f, 0.005f) << "empty at once";
    EXPECT_FLOAT_EQ(fill.TargetValue(), 0.f);
}

TEST_F(HUDRewards, EachRivalHasItsNameOverItsHeadHiddenWhenDead) {
    auto& labels = InHud<RivalLabels>();
    Frames(1);
    std::vector<Mover*> movers;
    Level().GetGameObject().GetComponentsInChildren(movers);
    std::vector<Mover*> rivals;
    for (Mover* m : movers) {
        // The player is a Mover as well and gets no label, so it is filtered out.
        if (!m->GetComponent<Player>()) {
            rivals.push_back(m);
        }
    }
    ASSERT_FALSE(rivals.empty());
    size_t inUse = 0;
    // Counts only the labels in use, since the list may hold spare ones. The checks below pair
    // label i with rival i, which needs both lists in the same order.
    for (const auto& label : labels.Labels()) {
        inUse += label.inUse ? 1 : 0;
    }
    ASSERT_EQ(inUse, rivals.size());
    Canvas& canvas = *GameUIManager::Instance()->GetGameObject().GetComponent<Canvas>();
    // Behind the start and above it, looking down the course, as the game's camera does.
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    camera->GetTransform().SetPosition({0.f, 6.f, -9.f});
    // Looks along +z, tilted down by about 22 degrees (0.4 down for each 1 forward), to keep the
    // rivals in front of the camera.
    camera->GetTransform().SetRotation(
        glm::quatLookAtLH(glm::normalize(Vector3{0.f, -0.4f, 1.f}), Vector3{0, 1, 0}));
    StartLevel();
    Pointer(InputEvent::Type::MouseDown);
    // The second round repeats the checks after the rivals have run on, so a label placed once and
    // then left behind would fail.
    for (int step = 0; step < 2; ++step) {
        Frames(40); // the rivals run; the labels go with them
        for (size_t i = 0; i < rivals.size(); ++i) {
            const auto& label = labels.Labels()[i];
            SCOPED_TRACE(rivals[i]->GetGameObject().Name());
            ASSERT_EQ(label.rival.Get(), rivals[i]);
            EXPECT_EQ(label.text->GetText(), rivals[i]->GetComponent<RunnerDisplayName>()->m_displayName);
            ASSERT_TRUE(label.object->ActiveSelf());
            const Vector2 head = helpers::HelperFunctions::WorldToCanvasSpace(
                rivals[i]->GetTransform().Find("Model/Hips/Chest/Head")->Position(), canvas);
            const Vector3 at = label.object->GetTransform().Position();
            EXPECT_NEAR(at.x, head.x, 1.f);
            // The offset is in canvas units and the positions in screen pixels, hence the scale:
            // at a factor of 0.5, an offset of 40 would lift the label by 20.
            EXPECT_NEAR(at.y, head.y + labels.m_offsetToTarget.y * canvas.ScaleFactor(), 1.f);
        }
    }
    Pointer(InputEvent::Type::MouseUp);
    // Only the first rival dies; the others' labels must stay, which shows that hiding is decided
    // per label.
    rivals[0]->Die(true);
    Frames(1);
    EXPECT_FALSE(labels.Labels()[0].object->ActiveSelf()) << "hidden when dead";
    for (size_t i = 1; i < rivals.size(); ++i) {
        EXPECT_TRUE(labels.Labels()[i].object->ActiveSelf());
    }

    // Behind the camera: hidden as well.
    const Vector3 toRival = rivals.back()->GetTransform().Position() - camera->GetTransform().Position();
    camera->GetTransform().SetRotation(glm::quatLookAtLH(-glm::normalize(toRival), Vector3{0, 1, 0}));
    Frames(1);
    EXPECT_FALSE(labels.Labels()[rivals.size() - 1].object->ActiveSelf());
}
