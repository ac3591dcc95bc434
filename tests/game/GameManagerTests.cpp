// The game manager: level progression (sequential, then random above the designer's minimum), the
// loop counter, continue and retry, the saved level and quality level at start, the event-bus pump,
// the single instance, and the hand-over to the UI manager.
#include "EngineFixture.h"
#include "ScratchDir.h"
#include "analytics/RecordingSdks.h"

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Transform.h"
#include "game/GameManager.h"
#include "game/analytics/FacebookManager.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelReward.h"
#include "game/save/SaveDataFormat.h"
#include "helpers/EventManager.h"
#include "helpers/LoadingScenePrefabEvent.h"
#include "helpers/SaveDataFunctions.h"
#include "helpers/ScenePrefabBase.h"

#include <filesystem>
#include <map>
#include <set>

using namespace engine;
using game::GameManager;
using game::LevelManager;
using game::SaveData;

namespace {

// Writes each load event as a short string, such as "0>1 loading" and then "0>1 loaded", so tests
// can compare the order of a whole load at once. The cast is unchecked: register this listener
// only for the id of LoadingScenePrefabEvent.
struct LoadListener final : helpers::IEventListener {
    std::vector<std::string> heard;
    void OnEvent(helpers::BaseEvent& e) override {
        auto& load = static_cast<helpers::LoadingScenePrefabEvent&>(e);
        heard.push_back(std::to_string(load.prevSceneIndex) + ">" + std::to_string(load.newSceneIndex) +
                        (load.newSceneLoaded ? " loaded" : " loading"));
    }
};

/// Stands in for the game's UI manager: records its initialisation and owns the two screen buttons.
class RecordingUIManager final : public Behaviour, public game::IGameUIManager {
    ENGINE_COMPONENT(RecordingUIManager, Behaviour)
public:
    // Static because the component that runs is a copy made by Instantiate, to which the tests
    // hold no pointer.
    static inline std::vector<InitSettings> s_inits;
    static inline Callback<> s_winContinue;
    static inline Callback<> s_loseRetry;
    void InitGameUI(const InitSettings& settings) override { s_inits.push_back(settings); }
    // The game manager listens to these two, so invoking them from a test has the effect of
    // pressing the button.
    Callback<>& WinContinueCallback() override { return s_winContinue; }
    Callback<>& LoseRetryCallback() override { return s_loseRetry; }
};

// An event no game code knows, so whatever its listener hears was queued by the test itself.
struct QueuedProbe final : helpers::BaseEvent {
    static constexpr uint32_t ID = 0x5EEDF00Du;
    QueuedProbe() : BaseEvent(ID) {}
};

struct ProbeListener final : helpers::IEventListener {
    int heard = 0;
    void OnEvent(helpers::BaseEvent&) override { ++heard; }
};

// Each test gets its own scratch folder, event bus and tuning record. The usual course is to
// change m_data or write a save, call CreateGameManager, run one frame to load the level, and then
// raise the level events by hand instead of playing.
class GameManagerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // Set before anything is created, since the save file's path is built from this folder.
        Application::SetPersistentDataPath(m_dir.string());
        EngineFixture::SetUp();
        helpers::EventManager::ResetForTests();
        // Added after the reset, so the reset cannot take the listener away again.
        helpers::EventManager::AddListener(m_loads, helpers::LoadingScenePrefabEvent::ID);
        RecordingUIManager::s_inits.clear();
        // Shared with the manager that CreateGameManager builds, so a test can set a tuning value
        // here before creating it.
        m_data = std::make_shared<game::GameManagerData>();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The bus was given m_loads by reference, so it is reset while that member still exists.
        helpers::EventManager::ResetForTests();
        Application::SetPersistentDataPath("");
    }

    /// The game scene's root as content builds it: game manager, level loader with n templates, and
    /// optionally a UI manager among its children.
    GameManager& CreateGameManager(int templates = 10, bool withUI = false, bool withLogger = false) {
        // Assembled detached, so the components have their data and templates before any of them
        // goes live. Only the copy made by Instantiate runs; the original is freed when this
        // function returns.
        std::unique_ptr<GameObject> root = GameObject::CreateDetached("Game");
        auto* levels = root->AddComponent<helpers::ScenePrefabManager>();
        for (int i = 0; i < templates; ++i) {
            auto prefab = std::make_shared<Prefab>();
            std::unique_ptr<GameObject> level = GameObject::CreateDetached("Level_" + std::to_string(i));
            level->AddComponent<helpers::ScenePrefabBase>();
            // Level i pays 10 * (i + 1) coins. With three templates that is 10, 20 and nothing;
            // with a single template no level pays.
            if (i + 1 < templates) {
                level->AddComponent<game::LevelReward>()->m_coins = 10 * (i + 1); // the last pays nothing
            }
            prefab->SetRoot(std::move(level));
            levels->m_scenePrefabs.push_back(prefab);
        }
        root->AddComponent<GameManager>()->m_data = m_data;
        if (withLogger) {
            root->AddComponent<game::FacebookManager>();
        }
        if (withUI) {
            std::unique_ptr<GameObject> ui = GameObject::CreateDetached("GameUIManager");
            ui->AddComponent<RecordingUIManager>();
            root->AdoptChild(std::move(ui));
        }
        // The manager returned belongs to this live copy and not to the root assembled above.
        GameObject* live = Instantiate(*root);
        // Changes the running record in memory only; nothing is written to disk here.
        if (withLogger) {
            Save().m_hasConsentAnalytics = true; // the player agreed to analytics in the consent window
        }
        return *live->GetComponent<GameManager>();
    }
    // The running manager's own record by reference: a test that assigns to it changes the game's
    // state at once, but not the file.
    SaveData& Save() { return GameManager::SaveDataManager()->Data(); }
    // Reads and decodes the file anew, so it shows what the next run would find and not what this
    // run holds. A missing or unreadable file fails the test and yields a default record; EXPECT
    // is used because ASSERT needs a function returning void.
    SaveData SavedOnDisk() {
        auto graph = helpers::SaveDataFunctions::Load(GameManager::SaveDataManager()->FilePath());
        auto data = graph ? game::SaveDataFormat::FromGraph(*graph) : std::nullopt;
        EXPECT_TRUE(data.has_value());
        return data.value_or(SaveData{});
    }
    // Call it before CreateGameManager, which is when the manager picks the record up.
    void WriteSave(const SaveData& data) {
        std::string folder, file;
        helpers::SaveDataFunctions::MakePaths(Application::ProductName(), folder, file);
        ASSERT_TRUE(helpers::SaveDataFunctions::Save(game::SaveDataFormat::ToGraph(data), folder, file));
    }
    // Raises the event a finished level would raise. The index need not be the loaded level, which
    // lets tests complete levels without loading them.
    void Complete(int levelIndex) { LevelManager::OnLevelCompleted.Invoke(levelIndex); }

    // Built with the fixture, so the folder is there by the time SetUp needs its path.
    testing_support::ScratchDir m_dir{"holdrun-gm"};
    LoadListener m_loads;
    std::shared_ptr<game::GameManagerData> m_data;
};

// With ten templates, completing 0 to 8 leads to the next index each time. Completing 9 brings the
// count to 10, and from then on the next level is drawn at random.
TEST_F(GameManagerTest, CompletionsAreSequentialUntilEveryTemplateIsDoneThenRandom) {
    CreateGameManager();
    for (int level = 0; level < 9; ++level) {
        Complete(level);
        EXPECT_EQ(Save().m_levelIndex, level + 1);
        EXPECT_EQ(Save().m_numCompletedLevels, level + 1);
    }
    Complete(9);
    EXPECT_EQ(Save().m_numCompletedLevels, 10);
    std::set<int> seen;
    // The level just completed, which the next draw must leave out.
    int completed = 9;
    for (int i = 0; i < 200; ++i) {
        const int next = Save().m_levelIndex;
        ASSERT_NE(next, completed);
        ASSERT_GE(next, 0);
        ASSERT_LT(next, 10);
        seen.insert(next);
        completed = next;
        Complete(completed);
    }
    // With uniform draws among the other nine, a given level is missed 200 times in a row with a
    // chance of about (8/9)^200, or 6 in 100 billion.
    EXPECT_EQ(seen.size(), 10u) << "the random phase reaches every template";
    // The count stops at the number of templates, however many random levels follow.
    EXPECT_EQ(Save().m_numCompletedLevels, 10);
    // Every completion is on disk at once, with the count of the level a new run resumes at.
    SaveData resumed = Save();
    // No continue was made in this test, so the running count is still 0 while the file already
    // holds 1.
    resumed.m_levelCount += 1;
    EXPECT_EQ(SavedOnDisk(), resumed);
}

// With a minimum of 3 and level 5 just completed, six candidates remain: 3, 4, 6, 7, 8 and 9. Over
// 1200 draws each is expected 200 times, and the test accepts more than 100 and fewer than 300.
TEST_F(GameManagerTest, RandomPhasePicksUniformlyAmongOtherLevelsAtOrAboveTheMinimum) {
    m_data->m_randomLevelIndexMin = 3;
    CreateGameManager();
    // Puts the manager straight into the random phase without ten completions.
    Save().m_numCompletedLevels = 10;
    std::map<int, int> counts;
    const int trials = 1200;
    for (int i = 0; i < trials; ++i) {
        // Completing the same level each time keeps the excluded index, and so the set of
        // candidates, the same for all draws.
        Complete(5);
        counts[Save().m_levelIndex] += 1;
    }
    std::set<int> picked;
    for (const auto& [index, count] : counts) {
        picked.insert(index);
        EXPECT_GT(count, trials / 6 / 2) << "index " << index;
        EXPECT_LT(count, trials / 6 * 3 / 2) << "index " << index;
    }
    // Needed besides the counts: an index never drawn has no entry in the map, so the loop above
    // would not notice it.
    EXPECT_EQ(picked, (std::set<int>{3, 4, 6, 7, 8, 9}));
}

// The loop is the number of continued wins divided by the ten templates, rounded down. Completions
// after 0 to 9 continues give 0, and those after 10 to 19 give 1.
TEST_F(GameManagerTest, LoopCountsWholeRoundsOfContinuedWinsAsOfTheLastCompletion) {
    CreateGameManager();
    Frames(1);
    for (int win = 0; win < 20; ++win) {
        Complete(Save().m_levelIndex);
        // Recomputed at a completion, before this win is counted by the continue.
        EXPECT_EQ(Save().m_levelLoop, win / 10) << "completion after " << win << " continues";
        GameManager::Instance()->OnWinContinue();
    }
    EXPECT_EQ(Save().m_levelCount, 20);
    // Twenty continues would make it 2, but a continue does not recompute the loop; the completion
    // below does.
    EXPECT_EQ(Save().m_levelLoop, 1);
    Complete(Save().m_levelIndex);
    EXPECT_EQ(Save().m_levelLoop, 2);
    EXPECT_EQ(SavedOnDisk().m_levelLoop, 2);
}

// Follows one win through both of its steps. The completion picks the next level and saves, and
// the continue loads that level and raises the running count. In between, the file is one count
// ahead of memory.
TEST_F(GameManagerTest, ContinueLoadsTheChosenLevelCountsTheWinAndSaves) {
    CreateGameManager();
    Frames(1);
    Complete(0);
    EXPECT_EQ(SavedOnDisk().m_levelIndex, 1);
    EXPECT_EQ(SavedOnDisk().m_levelCount, 1) << "a new run resumes at level 1, numbered as such";
    EXPECT_EQ(Save().m_levelCount, 0) << "this run counts the win when the player continues";
    // Drops the events of the first load, so only those of the continue are compared.
    m_loads.heard.clear();
    GameManager::Instance()->OnWinContinue();
    // No frame is run in between: the continue has loaded the level by the time it returns.
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
    EXPECT_EQ(GameManager::CurrentSceneTransform()->GetGameObject().Name(), "Level_1");
    EXPECT_EQ(m_loads.heard, (std::vector<std::string>{"0>1 loading", "0>1 loaded"}));
    const SaveData disk = SavedOnDisk();
    EXPECT_EQ(disk.m_levelIndex, 1);
    EXPECT_EQ(disk.m_levelCount, 1);
}

// Three templates pay 10, 20 and nothing. Tripling the first win adds the missing 20 to the 10
// already paid, for 30; the second win adds 20, for 50; the third changes nothing.
TEST_F(GameManagerTest, AWinEarnsItsLevelsCoinsAndAWatchedVideoMultipliesThemOnce) {
    CreateGameManager(3);
    Frames(1);
    game::GameProgressManager& progress = *GameManager::Progress();
    EXPECT_FALSE(GameManager::Instance()->MultiplyLastWinCoins(3)) << "no win yet";
    Complete(0);
    EXPECT_EQ(GameManager::Instance()->LastWinCoins(), 10);
    EXPECT_EQ(progress.Coins(), 10);
    // A factor of 1 would add nothing. It is refused without using up the win's one chance, as the
    // next call shows.
    EXPECT_FALSE(GameManager::Instance()->MultiplyLastWinCoins(1));
    EXPECT_TRUE(GameManager::Instance()->MultiplyLastWinCoins(3));
    EXPECT_EQ(progress.Coins(), 30) << "three times the win's coins in all";
    EXPECT_FALSE(GameManager::Instance()->MultiplyLastWinCoins(3)) << "once per win";
    EXPECT_EQ(progress.Coins(), 30);

    GameManager::Instance()->OnWinContinue();
    Frames(1);
    Complete(1);
    EXPECT_EQ(progress.Coins(), 50);
    GameManager::Instance()->OnWinContinue();
    Frames(1);
    Complete(2); // a level without a reward
    EXPECT_EQ(GameManager::Instance()->LastWinCoins(), 0);
    // A win that paid nothing has nothing to multiply, so the call is refused although this win
    // was not multiplied before.
    EXPECT_FALSE(GameManager::Instance()->MultiplyLastWinCoins(3));
    EXPECT_EQ(progress.Coins(), 50);

    // A second progress manager starts from the file alone, so its 50 cannot come from the running
    // one's memory.
    game::GameProgressManager reloaded;
    reloaded.Create();
    reloaded.Load();
    EXPECT_EQ(reloaded.Coins(), 50) << "every change was saved";
}

// A failed level leaves no win waiting to be counted, so the file and the running record stay
// equal at a count of 6, unlike after a completion.
TEST_F(GameManagerTest, RetryAndRestartReloadTheSameLevelAndChangeNoSavedValue) {
    SaveData saved;
    saved.m_levelIndex = 6;
    saved.m_numCompletedLevels = 7;
    saved.m_levelCount = 6;
    WriteSave(saved);
    CreateGameManager();
    Frames(1);
    ASSERT_EQ(GameManager::CurrentLevelIndex(), 6);
    LevelManager::OnLevelFailed.Invoke(6);
    // Cleared after the failure, so the four entries left are the two loads asked for below, each
    // with its start and its end.
    m_loads.heard.clear();
    GameManager::Instance()->OnLoseRetry();
    GameManager::Instance()->RestartLevel();
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 6);
    EXPECT_EQ(m_loads.heard,
              (std::vector<std::string>{"6>6 loading", "6>6 loaded", "6>6 loading", "6>6 loaded"}));
    EXPECT_EQ(Save(), saved);
    EXPECT_EQ(SavedOnDisk(), saved);
}

// Quality and level take effect at different times: the quality when the manager is created, the
// level one frame later. Until then the current index is -1, which is also the previous index in
// the first load event.
TEST_F(GameManagerTest, StartsAtTheSavedLevelWithTheSavedQualityAndKeepsThatQuality) {
    SaveData saved;
    saved.m_levelIndex = 4;
    saved.m_settings.graphicsQuality = 1;
    WriteSave(saved);
    CreateGameManager();
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1) << "applied on creation";
    EXPECT_EQ(GameManager::CurrentLevelIndex(), -1) << "the level loads on the first frame";
    Frames(1);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 4);
    EXPECT_EQ(m_loads.heard, (std::vector<std::string>{"-1>4 loading", "-1>4 loaded"}));
    // A change that bypasses the save record does not last: the manager compares the level in
    // force with the saved one while frames run.
    QualitySettings::SetQualityLevel(0);
    Frames(1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1) << "set back to the saved one on the next frame";
}

// The saved 99 is out of range and becomes the last index, one less than the number of levels. The
// frames that follow must compare against that index; comparing against 99 would set the level
// anew each time.
TEST_F(GameManagerTest, ASavedQualityBeyondTheProjectsLevelsIsSetOnceAsTheHighest) {
    SaveData saved;
    saved.m_settings.graphicsQuality = 99;
    WriteSave(saved);
    CreateGameManager();
    const int highest = static_cast<int>(QualitySettings::Names().size()) - 1;
    // With just one quality level the highest would be 0, and the test could not tell a clamped
    // value from the lowest.
    ASSERT_GT(highest, 0);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), highest);
    static int s_changes;
    // Set apart from the declaration, because a static's initialiser runs only once even if the
    // test is repeated in one process.
    s_changes = 0;
    // A plain function pointer cannot capture, hence the static counter. It is kept in a variable
    // so that Unsubscribe gets the same pointer as Subscribe.
    void (*count)(int, bool) = [](int, bool) {
        ++s_changes;
    };
    QualitySettings::qualityLevelChanged.Subscribe(count);
    Frames(3);
    QualitySettings::qualityLevelChanged.Unsubscribe(count);
    EXPECT_EQ(s_changes, 0) << "the clamped level already matches";
    EXPECT_EQ(QualitySettings::GetQualityLevel(), highest);
}

TEST_F(GameManagerTest, ASecondGameManagerDestroysItselfAndChangesNothing) {
    GameManager& first = CreateGameManager();
    Frames(1);
    // The Ref turns null once its object is destroyed, where a plain pointer would dangle. The
    // second manager still exists at this point but has not replaced the first as the instance.
    Ref<GameObject> second = &CreateGameManager(3).GetGameObject();
    EXPECT_EQ(GameManager::Instance(), &first);
    Frames(1);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_EQ(GameManager::Instance(), &first);
    // Only the first one reacts to a completion (a second would also wrap by 3 templates).
    Complete(9);
    EXPECT_EQ(Save().m_numCompletedLevels, 10);
}

// A queued event waits for the pump: the probe hears nothing until the manager has run a frame,
// and then hears the event exactly once.
TEST_F(GameManagerTest, PumpsTheEventBusEveryFrame) {
    ProbeListener probe;
    helpers::EventManager::AddListener(probe, QueuedProbe::ID);
    CreateGameManager();
    ASSERT_TRUE(helpers::EventManager::QueueEvent(std::make_unique<QueuedProbe>()));
    EXPECT_EQ(probe.heard, 0);
    Frames(1);
    EXPECT_EQ(probe.heard, 1);
}

// The UI manager is a child of the game's root and is found from there. It is initialised once,
// and its two callbacks then drive the same continue and retry that other tests call directly.
TEST_F(GameManagerTest, HandsTheSaveDataAndLayersToTheUIManagerAndListensToItsScreens) {
    CreateGameManager(10, true);
    EXPECT_TRUE(RecordingUIManager::s_inits.empty()) << "the UI starts on the first frame";
    Frames(1);
    ASSERT_EQ(RecordingUIManager::s_inits.size(), 1u);
    const auto& init = RecordingUIManager::s_inits[0];
    EXPECT_EQ(init.privacyPolicySaveData, GameManager::SaveDataManager());
    EXPECT_FALSE(init.showPrivacyIndicator);
    EXPECT_EQ(init.messageBoxLayer, 2);
    EXPECT_EQ(init.popupWindowLayer, 1);
    EXPECT_EQ(init.blackBackgroundLayer, -1);

    // The completion makes level 1 the next one, so the continue has somewhere to go.
    Complete(0);
    RecordingUIManager::s_winContinue.Invoke();
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
    EXPECT_EQ(Save().m_levelCount, 1);
    m_loads.heard.clear();
    RecordingUIManager::s_loseRetry.Invoke();
    EXPECT_EQ(m_loads.heard, (std::vector<std::string>{"1>1 loading", "1>1 loaded"}));
    // A retry reloads level 1 without counting a win.
    EXPECT_EQ(Save().m_levelCount, 1);
}

// Ten continued wins make the count 10, so the eleventh level is reported as count 11. Its start
// carries the loop stored at the tenth completion, 9 / 10 = 0, reported as 1. Its own completion
// recomputes 10 / 10 = 1, reported as 2, and level_random changes along with it.
TEST_F(GameManagerTest, AfterARoundOfContinuedWinsTheLoopIsReportedFromTheNextCompletion) {
    testing_support::RecordingSocialSdk social;
    testing_support::RecordingAnalyticsSdk analytics;
    CreateGameManager(10, false, true);
    Frames(1);
    for (int win = 0; win < 10; ++win) {
        Complete(Save().m_levelIndex);
        GameManager::Instance()->OnWinContinue();
    }
    // Kept because completing the level replaces the saved index with the next one. It is drawn at
    // random, so the expected number and name are built from it.
    const int level = Save().m_levelIndex;
    LevelManager::OnGameplayStart.Invoke();
    const engine::SdkParameters& start = analytics.events.back().second;
    ASSERT_EQ(analytics.events.back().first, "level_start");
    EXPECT_EQ(testing_support::IntParam(start, "level_number"), level + 1);
    EXPECT_EQ(testing_support::StringParam(start, "level_name"), "Level_" + std::to_string(level));
    EXPECT_EQ(testing_support::IntParam(start, "level_count"), 11);
    EXPECT_EQ(testing_support::IntParam(start, "level_loop"), 1);
    EXPECT_EQ(testing_support::BoolParam(start, "level_random"), 0);

    Complete(level);
    const engine::SdkParameters& finish = analytics.events.back().second;
    ASSERT_EQ(analytics.events.back().first, "level_finish");
    EXPECT_EQ(testing_support::StringParam(finish, "result"), "win");
    EXPECT_EQ(testing_support::IntParam(finish, "level_number"), level + 1);
    EXPECT_EQ(testing_support::IntParam(finish, "level_count"), 11);
    EXPECT_EQ(testing_support::IntParam(finish, "level_loop"), 2);
    EXPECT_EQ(testing_support::BoolParam(finish, "level_random"), 1);
    // The file holds the loop counted from 0, so 1 here matches the 2 in the event.
    EXPECT_EQ(SavedOnDisk().m_levelLoop, 1) << "saved before it was reported";
}

// Covers a run that ends between the completion and the continue. The file must already number the
// next level, while this run goes on numbering the one still on screen.
TEST_F(GameManagerTest, AfterAQuitOnTheWinScreenTheNextRunNumbersTheLevelItPlays) {
    testing_support::RecordingSocialSdk social;
    testing_support::RecordingAnalyticsSdk analytics;
    CreateGameManager(10, false, true);
    Frames(1);
    LevelManager::OnGameplayStart.Invoke();
    // Copied, since it is compared with an event recorded much later, after others have been
    // added.
    const engine::SdkParameters firstStart = analytics.events.back().second;
    Complete(0);
    const engine::SdkParameters& finish = analytics.events.back().second;
    ASSERT_EQ(analytics.events.back().first, "level_finish");
    EXPECT_EQ(testing_support::IntParam(finish, "level_number"), 1);
    EXPECT_EQ(testing_support::IntParam(finish, "level_count"), 1) << "the won level's ordinal";
    EXPECT_EQ(Save().m_levelCount, 0) << "this run still numbers the level on screen";

    // The file is byte for byte what the format writes for the record a new run resumes at.
    SaveData resumed = Save();
    resumed.m_levelCount = 1;
    // A folder of its own, so the reference does not overwrite the save it is compared with.
    testing_support::ScratchDir reference{"holdrun-gm-reference"};
    const std::string referenceFile = FileSystem::Join(reference.string(), "HoldRun.dat");
    ASSERT_TRUE(helpers::SaveDataFunctions::Save(game::SaveDataFormat::ToGraph(resumed), reference.string(),
                                                 referenceFile));
    const std::string savePath = GameManager::SaveDataManager()->FilePath();
    const Result<std::vector<uint8_t>> written = FileSystem::ReadBytes(savePath);
    const Result<std::vector<uint8_t>> expected = FileSystem::ReadBytes(referenceFile);
    ASSERT_TRUE(written);
    ASSERT_TRUE(expected);
    EXPECT_EQ(written.Value(), expected.Value());
    EXPECT_EQ(std::filesystem::file_size(savePath), 445u);

    // A save while the win screen is open (a setting changed, a consent given) keeps the resumed
    // count in the file and the won level's count in this run.
    Save().m_settings.sfxOn = false;
    // An ordinary save must not write the running count of 0 over the 1 that the completion
    // stored.
    GameManager::SaveDataManager()->Save();
    EXPECT_EQ(SavedOnDisk().m_levelCount, 1);
    EXPECT_FALSE(SavedOnDisk().m_settings.sfxOn);
    EXPECT_EQ(Save().m_levelCount, 0);

    // Quit (or killed) on the win screen: nothing more is saved. The next run plays level 1 as
    // the second level, and reports it with the same parameters as any level start.
    Destroy(&GameManager::Instance()->GetGameObject());
    // Destruction takes effect with the frame. Without it the next manager would meet a living
    // instance and destroy itself as a duplicate.
    Frames(1);
    CreateGameManager(10, false, true);
    Frames(1);
    EXPECT_EQ(GameManager::CurrentLevelIndex(), 1);
    // Read from the file, so the win is counted although the first run never continued.
    EXPECT_EQ(Save().m_levelCount, 1);
    LevelManager::OnGameplayStart.Invoke();
    const engine::SdkParameters& start = analytics.events.back().second;
    ASSERT_EQ(analytics.events.back().first, "level_start");
    // Same parameters, different values: resuming adds no parameter and leaves none out.
    EXPECT_EQ(testing_support::Keys(start), testing_support::Keys(firstStart));
    EXPECT_EQ(testing_support::IntParam(start, "level_number"), 2);
    EXPECT_EQ(testing_support::IntParam(start, "level_count"), 2);

    // From there on the count stays in step: a win and a continue make it the third level.
    Complete(1);
    // Completing does not raise the running count, so start and finish of a level report the same
    // number.
    EXPECT_EQ(testing_support::IntParam(analytics.events.back().second, "level_count"), 2);
    GameManager::Instance()->OnWinContinue();
    EXPECT_EQ(Save().m_levelCount, 2);
    // After the continue memory has caught up, and the two records are equal without any
    // adjustment.
    EXPECT_EQ(SavedOnDisk(), Save());
}

// With a single template the completed level is also the only candidate. The manager falls back to
// it and logs a warning, so play can go on.
TEST_F(GameManagerTest, WithoutAnotherCandidateTheCompletedLevelIsPlayedAgain) {
    CreateGameManager(1);
    Frames(1);
    Complete(0);
    EXPECT_EQ(Save().m_levelIndex, 0);
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "No level other than the completed one can follow it"));
}

} // namespace
