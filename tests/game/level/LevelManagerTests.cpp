// The level's state machine and its callbacks, the finish (the player first wins, a rival first
// fails), and the runner-side triggers: speed and input, checkpoints in order, the moving platform
// (which lets its load go when switched off).
#include "GameFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraPoint.h"
#include "game/level/CheckPoint.h"
#include "game/level/LevelManager.h"
#include "game/level/MovingPlatform.h"
#include "game/level/SpeedTrigger.h"
#include "game/runner/Mover.h"

#include <ostream>
#include <string>
#include <vector>

using game::AnimState;
using game::LevelManager;
using game::LevelState;
using testing_support::GameFixture;

namespace {

// Loads small test levels, drives them by direct calls or the player's input, and compares the
// resulting state and the callbacks raised. The level callbacks are static members of
// LevelManager, so plain functions subscribe to them and append to one list shared by the whole
// process. The fixture empties that list and subscribes before each test, and has to unsubscribe
// afterwards because the subscriptions would outlive the test. The trigger tests add their own
// volumes or a platform to a loaded level, then step frames until a runner or crate has met them.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
void OnStart() {
    Calls().push_back("start");
}
void OnCompleted(int index) {
    Calls().push_back("completed " + std::to_string(index));
}
void OnFailed(int index) {
    Calls().push_back("failed " + std::to_string(index));
}
void SecondOnCompleted(int) {
    Calls().push_back("second");
}
// Removes a later subscriber while the raise that called this function is still under way.
void UnsubscribesTheSecond(int) {
    Calls().push_back("first");
    LevelManager::OnLevelCompleted.Unsubscribe(&SecondOnCompleted);
}

class LevelManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Calls().clear();
        LevelManager::OnGameplayStart.Subscribe(&OnStart);
        LevelManager::OnLevelCompleted.Subscribe(&OnCompleted);
        LevelManager::OnLevelFailed.Subscribe(&OnFailed);
    }
    void TearDown() override {
        LevelManager::OnGameplayStart.Unsubscribe(&OnStart);
        LevelManager::OnLevelCompleted.Unsubscribe(&OnCompleted);
        LevelManager::OnLevelFailed.Unsubscribe(&OnFailed);
        // Only the subscription-order test adds these two, and the first is still subscribed when
        // that test ends. They are removed here for every test, so Unsubscribe also gets functions
        // that were not subscribed.
        LevelManager::OnLevelCompleted.Unsubscribe(&UnsubscribesTheSecond);
        LevelManager::OnLevelCompleted.Unsubscribe(&SecondOnCompleted);
        GameFixture::TearDown();
    }
    /// A moving platform's volume at (-4, 1, 30) and, inside it, a crate tagged "Player" (a body
    /// without gravity) that is a child of a holder object.
    struct CarriedCrate {
        engine::GameObject* platform;
        engine::GameObject* holder;
        engine::GameObject* crate;
    };
    static CarriedCrate PlatformWithCrate() {
        engine::GameObject* platform = engine::GameObject::Create("Platform");
        platform->GetTransform().SetPosition({-4.f, 1.f, 30.f});
        auto* area = platform->AddComponent<engine::BoxCollider>();
        area->SetSize({2.f, 2.f, 2.f});
        area->SetIsTrigger(true);
        platform->AddComponent<game::MovingPlatform>();
        // The holder gives the crate a parent of its own, so the tests can tell being handed back
        // to it from merely being detached.
        engine::GameObject* holder = engine::GameObject::Create("Holder");
        engine::GameObject* crate = engine::GameObject::Create("Crate", &holder->GetTransform());
        crate->SetTag("Player");
        crate->GetTransform().SetPosition({-4.f, 1.f, 30.f});
        crate->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        crate->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        // Plain pointers to objects living in the scene; a test that destroys one must not use its
        // pointer afterwards.
        return {platform, holder, crate};
    }
    /// A trigger volume across the track at z, with a component of type T.
    template <class T> T* Volume(const char* name, float z) {
        // The box is centred on x 0 and is 8 wide, 3 high and 0.5 deep. The component is returned
        // so that a test can change its fields before a runner gets there.
        engine::GameObject* go = engine::GameObject::Create(name);
        go->GetTransform().SetPosition({0.f, 1.f, z});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize({8.f, 3.f, 0.5f});
        box->SetIsTrigger(true);
        return go->AddComponent<T>();
    }
};

struct StateCase {
    const char* name;
    std::vector<const char*> calls; ///< "start", "win", "fail"
    LevelState expected;
    std::vector<std::string> raised;
};

TEST_F(LevelManagerTest, TheStateMachineRaisesEachCallbackOnlyFromItsState) {
    // In "start, win, win, fail" the first win leaves Playing and raises "completed 0"; the second
    // win and the fail then find the level already Won and raise nothing. The 0 is the level index
    // of Straight.
    const StateCase cases[] = {
        {"start twice", {"start", "start"}, LevelState::Playing, {"start"}},
        {"win while waiting", {"win"}, LevelState::WaitingToStart, {}},
        {"fail while waiting", {"fail"}, LevelState::WaitingToStart, {}},
        {"start, win, win, fail", {"start", "win", "win", "fail"}, LevelState::Won, {"start", "completed 0"}},
        {"start, fail, fail, win",
         {"start", "fail", "fail", "win"},
         LevelState::Failed,
         {"start", "failed 0"}},
        {"start after the end", {"start", "fail", "start"}, LevelState::Failed, {"start", "failed 0"}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Won and Failed are final, so each case needs a freshly loaded level.
        LevelManager& level = LoadLevel("levels/Straight.prefab.json");
        EXPECT_EQ(level.m_state(), LevelState::WaitingToStart);
        Calls().clear();
        // The copy into std::string makes the comparisons below compare text; two const char*
        // would be compared by address.
        for (const std::string call : c.calls) {
            if (call == "start") {
                level.StartGameplay();
            } else if (call == "win") {
                level.Win();
            } else {
                // Whatever is neither "start" nor "win" ends up here, so a misspelt call in the
                // table would run as a fail.
                level.Fail();
            }
        }
        EXPECT_EQ(level.m_state(), c.expected);
        EXPECT_EQ(Calls(), c.raised);
    }
}

struct LevelFile {
    const char* path;
    int index; ///< the level index written in the template's name
};

// GoogleTest finds this overload by argument-dependent lookup and names the parameter by its path
// instead of dumping the struct's bytes.
void PrintTo(const LevelFile& file, std::ostream* out) {
    *out << file.path;
}

/// One fresh game per level: a level loaded over another shares that frame with it.
class TestLevelTest : public GameFixture, public ::testing::WithParamInterface<LevelFile> {};

TEST_P(TestLevelTest, LoadsWithItsPlayerStartCheckpointAndOneActiveCameraPoint) {
    LevelManager& level = LoadLevel(GetParam().path); // fails the test on any content error
    ASSERT_NE(level.m_player(), nullptr);
    ASSERT_NE(level.m_startCheckPoint.Get(), nullptr);
    EXPECT_NE(level.m_startCheckPoint->m_spline.Get(), nullptr);
    EXPECT_EQ(level.m_state(), LevelState::WaitingToStart);
    EXPECT_EQ(level.GetScenePrefabIndex(), GetParam().index);
    std::vector<game::CameraPoint*> active;
    // With false the search skips inactive objects, so the count below is of the camera points
    // that are active at the start.
    level.GetGameObject().GetComponentsInChildren(active, false);
    EXPECT_EQ(active.size(), 1u);
    // Gameplay is not started; the frames let errors from the waiting level's updates reach the
    // log, not just those from loading.
    Frames(30);
    EXPECT_FALSE(m_log.Contains(engine::LogLevel::Error, ""));
}

INSTANTIATE_TEST_SUITE_P(TestLevels, TestLevelTest,
                         ::testing::Values(LevelFile{"levels/Straight.prefab.json", 0},
                                           LevelFile{"levels/Hazards.prefab.json", 1},
                                           LevelFile{"levels/Gap.prefab.json", 2},
                                           LevelFile{"levels/HangAndSwitch.prefab.json", 3},
                                           LevelFile{"levels/Race.prefab.json", 4}));

TEST_F(LevelManagerTest, CallbacksRunInSubscriptionOrderAndAnUnsubscribeDuringARaiseCountsFromTheNext) {
    // OnCompleted was subscribed in SetUp, so the order is OnCompleted, UnsubscribesTheSecond,
    // SecondOnCompleted.
    LevelManager::OnLevelCompleted.Subscribe(&UnsubscribesTheSecond);
    LevelManager::OnLevelCompleted.Subscribe(&SecondOnCompleted);
    LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    level.StartGameplay();
    Calls().clear();
    level.Win();
    // "second" is still recorded although it was unsubscribed during this very raise.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"completed 0", "first", "second"}));
    Calls().clear();
    // Raised directly because the level is already Won, and another Win() would raise nothing.
    LevelManager::OnLevelCompleted.Invoke(4);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"completed 4", "first"}));
}

TEST_F(LevelManagerTest, ThePlayerReachingTheFinishFirstWinsAndTurnsTheGateARivalThenChangesNothing) {
    LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    level.StartGameplay();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return level.m_state() != LevelState::Playing; }, 10.0));
    EXPECT_EQ(level.m_state(), LevelState::Won);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"start", "completed 0"}));
    game::Mover* rival = FindMover("Rival");
    // The rival is still short of the finish at z 36, so the win really came from the player being
    // first.
    EXPECT_LT(rival->GetTransform().Position().z, 35.f);
    // Gives the gate time to finish its turn.
    Frames(30);
    // Runners stand once the level is over, and the gate has turned to 90 degrees.
    EXPECT_FLOAT_EQ(PlayerMover()->Speed(), 0.f);
    EXPECT_NEAR(engine::GameObject::Find("Gate")->GetTransform().LocalEulerAngles().y, 90.f, 0.1f);
    // The rival is put into the finish: nothing changes.
    rival->m_splineMovement()->m_currentDistance = 36.f;
    // A few frames for the new distance to move the rival and for the finish to notice it.
    Frames(3);
    EXPECT_EQ(level.m_state(), LevelState::Won);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"start", "completed 0"}));
}

TEST_F(LevelManagerTest, ARivalReachingTheFinishFirstFailsTheLevelAndThePlayerThenCannotWin) {
    LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    level.StartGameplay();
    // Without Hold() the player's runner stays at the start while the rival runs the course alone.
    ASSERT_TRUE(RunUntil([&] { return level.m_state() != LevelState::Playing; }, 10.0));
    EXPECT_EQ(level.m_state(), LevelState::Failed);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"start", "failed 0"}));
    // Puts the player onto the finish after the level has been lost.
    PlayerMover()->m_splineMovement()->m_currentDistance = 36.f;
    Frames(3);
    EXPECT_EQ(level.m_state(), LevelState::Failed);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"start", "failed 0"}));
}

TEST_F(LevelManagerTest, SpeedTriggersSetSpeedAnimationOverrideAndInput) {
    LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    // Three volumes along the track are met in turn: at z 4 one sets speed 6, the sliding
    // animation and input off; at z 12 one leaves the speed alone and turns input on; at z 20 one
    // has default settings.
    auto* slide = Volume<game::SpeedTrigger>("Slide", 4.f);
    slide->m_speed = 6.f;
    slide->m_changeAnimationState = true;
    slide->m_animState = AnimState::Sliding;
    slide->m_inputState = game::SpeedTriggerInputState::Disable;
    auto* release = Volume<game::SpeedTrigger>("Release", 12.f);
    release->m_OverrideSpeed = false;
    release->m_inputState = game::SpeedTriggerInputState::Enable;
    Volume<game::SpeedTrigger>("Plain", 20.f); // the defaults
    level.StartGameplay();
    game::Mover* player = PlayerMover();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return !player->InputEnabled; }, 3.0));
    EXPECT_FLOAT_EQ(player->Speed(), 6.f);
    // The default speed changes along with the current one. That is why holding again after the
    // second trigger gives 6 and not the runner's earlier speed.
    EXPECT_FLOAT_EQ(player->DefaultSpeed(), 6.f);
    EXPECT_EQ(player->m_animStateOverride, AnimState::Sliding);
    // Between the two triggers the runner moves at 6 whatever the input.
    Release();
    Frames(20);
    EXPECT_FLOAT_EQ(player->Speed(), 6.f);
    ASSERT_TRUE(RunUntil([&] { return player->InputEnabled; }, 3.0));
    EXPECT_FALSE(player->m_animStateOverride.has_value())
        << "a trigger without an animation clears the override";
    Frames(2);
    // With input on again, the released screen counts and the runner stands.
    EXPECT_FLOAT_EQ(player->Speed(), 0.f);
    Hold();
    Frames(2);
    EXPECT_FLOAT_EQ(player->Speed(), 6.f);
    // The second trigger has already cleared the override, so a new one is set by hand; otherwise
    // the last check could not show that the third trigger clears it too.
    player->SetAnimationStateOverride(AnimState::Rolling);
    // A trigger with default settings sets the speed to 10 and leaves input as it was.
    ASSERT_TRUE(RunUntil([&] { return player->DefaultSpeed() == 10.f; }, 3.0));
    EXPECT_FLOAT_EQ(player->Speed(), 10.f);
    EXPECT_TRUE(player->InputEnabled);
    EXPECT_FALSE(player->m_animStateOverride.has_value());
}

TEST_F(LevelManagerTest, TheLastCheckpointIsTheLastOneEntered) {
    LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    auto* a = Volume<game::CheckPoint>("A", 5.f);
    auto* b = Volume<game::CheckPoint>("B", 10.f);
    level.StartGameplay();
    game::Mover* player = PlayerMover();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return player->LastCheckPoint.Get() == a; }, 3.0));
    ASSERT_TRUE(RunUntil([&] { return player->LastCheckPoint.Get() == b; }, 3.0));
    // Back through B and then A.
    player->InputEnabled = false;
    // Input is switched off first so that the held screen does not replace this speed. The
    // negative value drives the runner backwards along the track.
    player->SetSpeed(-6.f);
    // A counts again although B lies further along the course: the order of entering decides, not
    // the distance reached.
    ASSERT_TRUE(RunUntil([&] { return player->LastCheckPoint.Get() == a; }, 3.0));
    // Places the change at A (z 5) rather than somewhere on the way back from B (z 10).
    EXPECT_LT(player->GetTransform().Position().z, 5.5f);
}

TEST_F(LevelManagerTest, AMovingPlatformCarriesWhatIsTaggedPlayerUntilItLeaves) {
    LoadLevel("levels/Straight.prefab.json");
    const auto [platform, holder, crate] = PlatformWithCrate();
    auto* body = crate->GetComponent<engine::Rigidbody>();
    // An untagged body is not carried.
    engine::GameObject* other = engine::GameObject::Create("Other");
    // Same place as the crate, so the tag is the difference that matters here.
    other->GetTransform().SetPosition({-4.f, 1.f, 30.f});
    other->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    other->AddComponent<engine::BoxCollider>();

    Frames(1);
    EXPECT_EQ(crate->GetTransform().Parent(), &platform->GetTransform());
    EXPECT_EQ(other->GetTransform().Parent(), nullptr);
    Frames(1);
    EXPECT_FALSE(body->IsKinematic()) << "kinematic only until the next frame";
    platform->GetTransform().SetPosition({-4.f, 1.f, 31.f});
    // Read without stepping a frame: the crate went from z 30 to 31 purely because its parent
    // moved.
    EXPECT_NEAR(crate->GetTransform().Position().z, 31.f, 1e-4f) << "carried as a child";
    // Only the height changes, from 1 to 5, which lifts the crate out of the platform's volume.
    body->SetPosition({-4.f, 5.f, 31.f});
    Frames(2);
    EXPECT_EQ(crate->GetTransform().Parent(), &holder->GetTransform());
    EXPECT_FALSE(body->IsKinematic());
    // Going back to the holder must keep the world position; with gravity off, the crate stays at
    // the height it was given.
    EXPECT_NEAR(crate->GetTransform().Position().y, 5.f, 0.01f);
}

TEST_F(LevelManagerTest, AMovingPlatformSwitchedOffUnderWhatItCarriesLetsItGo) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        LoadLevel("levels/Straight.prefab.json");
        const auto [platform, holder, crate] = PlatformWithCrate();
        // The crate is picked up in the first frame, and the second ends its short kinematic
        // phase, so the platform goes away under a settled load.
        Frames(2);
        ASSERT_EQ(crate->GetTransform().Parent(), &platform->GetTransform());

        // A raw pointer could not show whether the crate still exists. Destroying a parent takes
        // its children along, so the crate survives only if the platform lets go of it in time.
        const engine::Ref<engine::GameObject> carried(crate);
        if (destroy) {
            engine::Destroy(platform);
        } else {
            platform->SetActive(false);
        }
        Frames(1);
        ASSERT_TRUE(carried) << "not taken along";
        EXPECT_EQ(crate->GetTransform().Parent(), &holder->GetTransform());
        // This would be false if the crate were still a child of the deactivated platform.
        EXPECT_TRUE(crate->ActiveInHierarchy());
        EXPECT_FALSE(crate->GetComponent<engine::Rigidbody>()->IsKinematic());
        EXPECT_NEAR(crate->GetTransform().Position().z, 30.f, 1e-3f);
        engine::Destroy(holder); // the next case has the volume to itself
        // A deactivated platform still exists and has to be removed as well; in the other case it
        // is already gone.
        if (!destroy) {
            engine::Destroy(platform);
        }
        // Lets the destruction take effect before the next case loads its level and builds a new
        // platform in the same place.
        Frames(1);
    }
}

} // namespace
