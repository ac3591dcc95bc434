// Rival input: the stop-and-go timing of its three rules, counted from its creation in scaled game
// time, and the obstacle seen by its check volume on real physics.
#include "testing/AssetOrNull.h"
#include "GameFixture.h"

#include "engine/content/Assets.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "game/level/LevelManager.h"
#include "game/runner/AIInput.h"
#include "game/runner/Mover.h"

#include <functional>
#include <vector>

using testing_support::GameFixture;

namespace {

// One timer rule with a fixed delay and duration in seconds. Its default is disabled, so {} in the
// table below switches that rule off.
struct Rule {
    bool enabled = false;
    float delay = 0.f;
    float duration = 0.f;
};

// Minimum and maximum get the same value, which leaves a range with a single possible outcome and
// makes the flip times predictable.
game::AITimerSettings Settings(const Rule& rule) {
    game::AITimerSettings s;
    s.enabled = rule.enabled;
    s.delayMin = s.delayMax = rule.delay;
    s.durationMin = s.durationMax = rule.duration;
    return s;
}

// One row: three rules, the obstacle events fed in, and the flips expected. The times in enters
// and exits must ascend, because the test walks each list with one index and waits at the first
// entry that is not yet due.
struct TimingCase {
    const char* name;
    Rule randomStay;
    Rule stayOnEnter;
    Rule walkOnExit;
    std::vector<double> enters; ///< seconds after creation
    std::vector<double> exits;
    /// Seconds after creation at which the rival's wish to move flips (first flip: it stops).
    std::vector<double> flips;
};

class AIInputTest : public GameFixture {
protected:
    // The rule settings are written right after Instantiate, before any frame runs, because the
    // rival's schedule counts from its first frame.
    game::AIInput* SpawnRival(const TimingCase& c) {
        auto prefab =
            testing_support::AssetOrNull(engine::Assets::Load<engine::Prefab>("runners/Rival.prefab.json"));
        engine::GameObject* track = engine::GameObject::Find("Track");
        engine::GameObject* go =
            engine::Instantiate(*prefab, {-1.5f, 0.f, 2.f}, engine::Quat::Identity(), &track->GetTransform());
        auto* input = go->GetComponent<game::AIInput>();
        input->m_randomStay = Settings(c.randomStay);
        input->m_stayOnObstacleEnter = Settings(c.stayOnEnter);
        input->m_walkOnObstacleExit = Settings(c.walkOnExit);
        return input;
    }
};

TEST_F(AIInputTest, TheRulesStopAndRestartTheRivalOnTheirTimers) {
    // Random stay adds its delay and duration in turn: 0 + 2 = 2, + 1 = 3, + 2 = 5, and so on to
    // 9; the next stop, at 11, lies beyond the 10 s run. In the third row the entry at 0.3 does
    // not move the stop to 0.8. In the last row the exit at 0.2 + 1 = 1.2 restarts the rival long
    // before 0.5 + 3 = 3.5.
    const TimingCase cases[] = {
        {"every rule disabled: never stops", {}, {}, {}, {0.1, 0.3}, {0.2}, {}},
        {"random stay, delay 2, duration 1",
         {true, 2.f, 1.f},
         {},
         {},
         {},
         {},
         {2.0, 3.0, 5.0, 6.0, 8.0, 9.0}},
        {"an obstacle entering twice within the delay starts one delay; 3 s later it walks by itself",
         {},
         {true, 0.5f, 3.f},
         {},
         {0.0, 0.3},
         {},
         {0.5, 3.5}},
        {"stop at 0.5 after entering, walk 1 s after leaving at 0.2",
         {},
         {true, 0.5f, 3.f},
         {true, 1.f, 0.f},
         {0.0},
         {0.2},
         {0.5, 1.2}},
    };
    const double dt = 1.0 / 60.0;
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel("levels/Straight.prefab.json");
        game::AIInput* rival = SpawnRival(c);
        // Any collider will do as the argument: the enter and exit handlers are called directly,
        // so no overlap is needed.
        engine::Collider& obstacle = *engine::GameObject::Find("Finish")->GetComponent<engine::Collider>();
        std::vector<double> flips;
        size_t nextEnter = 0;
        size_t nextExit = 0;
        bool moving = true;
        Frames(1, dt); // the rival's first frame: its creation, from which its schedule counts
        for (double t = 0.0; t < 10.0; t += dt) {
            // The 1e-9 absorbs the rounding error of adding up dt, which could otherwise push an
            // event to the next frame.
            while (nextEnter < c.enters.size() && c.enters[nextEnter] <= t + 1e-9) {
                rival->OnChildTriggerEnter(obstacle);
                ++nextEnter;
            }
            while (nextExit < c.exits.size() && c.exits[nextExit] <= t + 1e-9) {
                rival->OnChildTriggerExit(obstacle);
                ++nextExit;
            }
            Frames(1, dt);
            if (rival->WantsToMoveForward() != moving) {
                moving = !moving;
                // The wish is read after the frame has run, so the flip belongs to the frame's
                // end, t + dt.
                flips.push_back(t + dt);
            }
        }
        ASSERT_EQ(flips.size(), c.flips.size());
        // The tolerance grows by a frame per flip: 1.5 frames (0.025 s) for the first, 6.5 frames
        // (about 0.108 s) for the sixth.
        for (size_t i = 0; i < flips.size(); ++i) {
            // Each restart begins on the frame after an elapse, so a frame may be lost per cycle.
            EXPECT_NEAR(flips[i], c.flips[i], (1.5 + static_cast<double>(i)) * dt) << "flip " << i;
        }
    }
}

TEST_F(AIInputTest, AnObstacleInTheCheckVolumeStopsTheRivalOnTheTrack) {
    game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    game::Mover* rival = FindMover("Rival");
    auto* input = rival->GetComponent<game::AIInput>();
    // No delay makes the stop immediate, and 30 s outlasts the roughly 6 s this test can run, so
    // the rival cannot set off again by itself.
    input->m_stayOnObstacleEnter = Settings({true, 0.f, 30.f});
    // A crate in the rival's lane, on the obstacle layer.
    engine::GameObject* crate = engine::GameObject::Create("Crate");
    crate->SetLayer(engine::LayerMask::NameToLayer("Obstacle"));
    crate->GetTransform().SetPosition({1.5f, 1.f, 12.f});
    crate->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 2.f, 0.5f});
    level.StartGameplay();
    Frames(1);
    // The rival has to be running first, or standing still later would prove nothing.
    EXPECT_GT(rival->Speed(), 0.f);
    ASSERT_TRUE(RunUntil([&] { return !input->WantsToMoveForward(); }, 5.0));
    Frames(2);
    EXPECT_FLOAT_EQ(rival->Speed(), 0.f);
    const float z = rival->GetTransform().Position().z;
    // The crate's near face is at 12 - 0.25 = 11.75. The rival must stand between 9.2 and 11.45:
    // short of the crate, but not stopped long before it.
    EXPECT_LT(z, 12.f - 0.25f - 0.3f);
    EXPECT_GT(z, 12.f - 0.25f - 0.75f - 1.5f - 0.3f) << "stopped when the volume ahead met the crate";
    Frames(60);
    EXPECT_FLOAT_EQ(rival->GetTransform().Position().z, z);
    EXPECT_FALSE(rival->IsDead());
}

} // namespace
