// The whole game headless, through the real content: boot, the saved level, a bot playing it with
// the player's input, a win, continue, and the save file and SDK logs that result.
#include "ScratchDir.h"
#include "app/SimBot.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Assets.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Backends.h"
#include "engine/sdk/AdsSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/tween/TweenSystem.h"
#include "game/GameHost.h"
#include "game/GameManager.h"
#include "game/boot/BootUp.h"
#include "game/save/SaveDataFormat.h"
#include "game/ui/GameUIManager.h"
#include "helpers/EventManager.h"
#include "helpers/SaveDataFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

namespace {

// Drives the real host in simulated time. StartGame boots it with scripted input and a scratch
// data folder, Frame and RunUntil advance it, and LogLines reads what the local SDKs wrote there.
class HeadlessGameTest : public ::testing::Test {
protected:
    void SetUp() override { helpers::EventManager::ResetForTests(); }
    void TearDown() override {
        // The host goes first, so the running game is gone before the event bus and the asset
        // cache are emptied.
        m_host.reset();
        helpers::EventManager::ResetForTests();
        engine::Assets::ClearCache();
        engine::Application::SetPersistentDataPath("");
    }
    void StartGame() {
        m_host = std::make_unique<game::GameHost>();
        game::GameHost::Options options;
        options.contentDir = HOLDRUN_CONTENT_DIR;
        options.dataDir = m_dir.string();
        // The headless backends provide the scripted input that is fetched below once the host has
        // started.
        options.backends = game::GameHost::Options::Backends::Headless;
        ASSERT_TRUE(m_host->Start(options));
        m_input = engine::GetScriptedInput(m_host->Engine());
        ASSERT_NE(m_input, nullptr);
    }
    // A fixed step, so 60 calls are one second of game time however fast the machine is.
    void Frame() { m_host->Engine().Step(1.0 / 60.0); }
    template <class Pred> bool RunUntil(Pred pred, double seconds) {
        // The time is game time, cut to whole frames: 2 s are at most 120. The condition is
        // checked before each frame and once more at the end, so one that already holds costs no
        // frame, and it must bear being called repeatedly.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !pred(); ++i) {
            Frame();
        }
        return pred();
    }
    std::vector<std::string> LogLines(const std::string& name) {
        // A log that was never written gives no lines, so callers check the size before indexing.
        std::ifstream in(engine::FileSystem::Join(m_dir.string(), name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    engine::LogCapture m_log;
    testing_support::ScratchDir m_dir{"holdrun-headless"};
    std::unique_ptr<game::GameHost> m_host;
    // Points into the engine and is valid only as long as m_host lives.
    engine::ScriptedInput* m_input = nullptr;
};

// One continuous run, in which each stage depends on the one before: boot, consent, play, win,
// continue, and then the files left behind.
TEST_F(HeadlessGameTest, BootPlayLevelZeroWinContinueAndTheSaveSaysLevelOne) {
    StartGame();
    ASSERT_NE(engine::GameObject::Find("Boot"), nullptr);
    // Running out of time is the expected result here: after 4.9 s there must be no game manager
    // yet. The next wait covers the rest of the boot.
    EXPECT_FALSE(RunUntil([] { return game::GameManager::Instance() != nullptr; }, 4.9)) << "boot waits 5 s";
    ASSERT_TRUE(RunUntil([] { return game::LevelManager::Instance() != nullptr; }, 2));
    EXPECT_EQ(game::GameManager::CurrentLevelIndex(), 0) << "a fresh save starts at level 0";
    ASSERT_NE(engine::GameObject::FindWithTag("MainCamera"), nullptr);
    ASSERT_NE(engine::GameObject::FindWithTag("DirectionalLight"), nullptr);
    Frame(); // the level's first frame

    // A first start asks for consent; the player accepts both.
    engine::Vector2 acceptAll;
    // The button has a position only once the window offers it, so the wait also fills in
    // acceptAll.
    ASSERT_TRUE(RunUntil(
        [&] { return game::GameUIManager::Instance()->TryGetPrivacyPolicyAcceptAllPosition(acceptAll); }, 2));
    m_input->PointerDown(acceptAll);
    // The press gets a frame of its own, so that the release does not arrive together with it.
    Frame();
    m_input->PointerUp();
    ASSERT_TRUE(RunUntil([] { return !game::GameUIManager::Instance()->IsPrivacyPolicyWindowActive(); }, 2));

    // The first touch starts the level, as the HUD does; then the bot plays through the same input.
    game::LevelManager* level = game::LevelManager::Instance();
    ASSERT_EQ(level->m_state(), game::LevelState::WaitingToStart);
    m_input->PointerDown({270, 480});
    Frame();
    level->StartGameplay();
    app::CarefulBot bot;
    // Matches the press sent above, which has not been released; starting from false would send a
    // second press.
    bool holding = true;
    // Stops after 3600 frames, one minute of game time, or as soon as the level is won or lost.
    // Any result but a win fails the check after the loop.
    for (int i = 0; i < 60 * 60 && level->m_state() == game::LevelState::Playing; ++i) {
        const bool hold = bot.WantsToHold(*level);
        // Input is sent only when the bot changes its mind, so a long hold is one press and not
        // one per frame.
        if (hold != holding) {
            hold ? m_input->PointerDown({270, 480}) : m_input->PointerUp();
            holding = hold;
        }
        Frame();
    }
    ASSERT_EQ(level->m_state(), game::LevelState::Won);
    m_input->PointerUp();

    const std::string savePath = game::GameManager::SaveDataManager()->FilePath();
    EXPECT_EQ(savePath, engine::FileSystem::Join(m_dir.string(), "HoldRun.dat"));
    game::GameManager::Instance()->OnWinContinue();
    Frame();
    EXPECT_EQ(game::GameManager::CurrentLevelIndex(), 1);

    const auto graph = helpers::SaveDataFunctions::Load(savePath);
    ASSERT_TRUE(graph.has_value());
    const auto saved = game::SaveDataFormat::FromGraph(*graph);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->m_levelIndex, 1);
    EXPECT_EQ(saved->m_numCompletedLevels, 1);
    EXPECT_EQ(saved->m_levelCount, 1);
    EXPECT_EQ(std::filesystem::file_size(savePath), 445u);

    // What would have left the device, one JSON line per call.
    m_host.reset(); // the analytics SDK writes what it still holds
    const std::vector<std::string> social = LogLines("social_events.jsonl");
    // More lines may follow, but the first four have a fixed order. The analytics log below must
    // have exactly two.
    ASSERT_GE(social.size(), 4u);
    EXPECT_NE(social[0].find("\"name\":\"init\""), std::string::npos);
    EXPECT_NE(social[1].find("\"name\":\"activate_app\""), std::string::npos);
    EXPECT_NE(social[2].find("\"name\":\"level_start\""), std::string::npos);
    EXPECT_NE(social[3].find("\"name\":\"level_finish\""), std::string::npos);
    EXPECT_NE(social[3].find("\"result\":\"win\""), std::string::npos);
    const std::vector<std::string> analytics = LogLines("analytics_events.jsonl");
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_NE(analytics[1].find("\"level_name\":\"Level_0_Crusher\""), std::string::npos);
    EXPECT_FALSE(m_log.Contains(engine::LogLevel::Error, ""));
}

// The expected list is complete as well as ordered, so a system added to or removed from the host
// changes this test too.
TEST_F(HeadlessGameTest, SystemsRunInTheirFrameOrderWhateverOrderTheyWereAddedIn) {
    // The host adds the social and ads SDKs first and the physics, animation and tween systems after
    // the platform backends; each step of the frame calls them in rank order.
    StartGame();
    std::vector<std::string> order;
    for (const std::unique_ptr<engine::EngineSystem>& system : m_host->Engine().Systems()) {
        // The systems are held by their base class; typeid on the object itself gives the concrete
        // type.
        order.push_back(typeid(*system).name());
    }
    const std::vector<std::string> expected = {
        typeid(engine::InputSystem).name(),    typeid(engine::AudioSystem).name(),
        typeid(engine::LocalSocialSdk).name(), typeid(engine::LocalAdsSdk).name(),
        typeid(engine::PhysicsWorld).name(),   typeid(engine::AnimationSystem).name(),
        typeid(engine::TweenSystem).name(),
    };
    EXPECT_EQ(order, expected);
}

TEST_F(HeadlessGameTest, TheGameStartsAtTheSavedLevel) {
    game::SaveData data;
    data.m_levelIndex = 2;
    data.m_numCompletedLevels = 3;
    std::string folder;
    std::string file;
    // The save has to be in place before the host starts, so the folder is set here by hand
    // instead of by the host's options.
    engine::Application::SetPersistentDataPath(m_dir.string());
    helpers::SaveDataFunctions::MakePaths("HoldRun", folder, file);
    ASSERT_TRUE(helpers::SaveDataFunctions::Save(game::SaveDataFormat::ToGraph(data), folder, file));
    StartGame();
    // Seven seconds leave room for the 5 s the boot waits.
    ASSERT_TRUE(RunUntil([] { return game::LevelManager::Instance() != nullptr; }, 7));
    EXPECT_EQ(game::GameManager::CurrentLevelIndex(), 2);
    // The whole record is compared: starting at a saved level must not alter any of it.
    EXPECT_EQ(game::GameManager::SaveDataManager()->Data(), data);
}

} // namespace
