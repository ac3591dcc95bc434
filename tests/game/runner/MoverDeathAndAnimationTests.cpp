// Runner death, lives, ragdoll and respawn on real physics, and the animation parameters every
// runner writes: a death trigger that kills without a ragdoll, an obstacle hit that ragdolls, the
// respawn at the last checkpoint (or the level's start) with the copied settings and the player's
// camera point, the last life failing the level at once, and "anim_state" / "speed".
#include "GameFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManagerData.h"
#include "game/camera/CameraPoint.h"
#include "game/level/LevelManager.h"
#include "game/runner/AIInput.h"
#include "game/runner/Mover.h"

#include <cmath>
#include <utility>
#include <vector>

using game::AnimState;
using game::LevelState;
using game::MovementState;
using testing_support::GameFixture;

namespace {

// The list is static because RecordDeath is a free function and cannot reach the fixture. It
// therefore outlives each test and must be cleared before use.
std::vector<std::pair<game::Mover*, bool>>& Deaths() {
    static std::vector<std::pair<game::Mover*, bool>> deaths;
    return deaths;
}
// Being a named function, it can be handed to Unsubscribe in the same form as to Subscribe.
void RecordDeath(game::Mover* mover, bool respawn) {
    Deaths().emplace_back(mover, respawn);
}

class MoverDeathTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Deaths().clear();
        game::Mover::OnDeath.Subscribe(&RecordDeath);
    }
    // OnDeath is static and outlives the fixture, so the subscription has to be taken back here or
    // it would stay on into the next test.
    void TearDown() override {
        game::Mover::OnDeath.Unsubscribe(&RecordDeath);
        GameFixture::TearDown();
    }
    // Looked up under the level, where inactive points are found too.
    game::CameraPoint* Point(const char* name) {
        engine::Transform* t = Level().GetTransform().Find(name);
        return t ? t->GetComponent<game::CameraPoint>() : nullptr;
    }
    // A point that is not found counts as inactive, so a false result alone does not show that the
    // point exists.
    bool Active(const char* name) {
        game::CameraPoint* point = Point(name);
        return point && point->GetGameObject().ActiveInHierarchy();
    }
    /// Runs until the level's player is another runner than `dead`; returns the seconds it took.
    double UntilRespawned(game::Mover* dead, double maxSeconds = 5.0) {
        const double dt = 1.0 / 60.0;
        double t = 0.0;
        // Only pointers are compared, so the dead runner may already be destroyed. After
        // maxSeconds the loop gives up without a respawn, which is why callers check that the
        // player has changed.
        while (PlayerMover() == dead && t < maxSeconds) {
            Frames(1, dt);
            t += dt;
        }
        return t;
    }
};

// Follows one player through three runners, with lives going 3, 2, 1, 0. Each stage starts from
// the state the previous one left, so the order of the steps matters.
TEST_F(MoverDeathTest, DeathsByTriggerAndObstacleRespawnAtTheLastCheckpointUntilTheLastLifeFailsTheLevel) {
    game::LevelManager& level = LoadLevel("levels/Hazards.prefab.json");
    EXPECT_TRUE(Active("CameraStart"));
    EXPECT_FALSE(Active("CameraMiddle"));
    level.StartGameplay();
    game::Mover* first = PlayerMover();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_numLifes, 3);
    // Changed on the first runner so that the copy can be checked on its successor, which must
    // report 7.5 too.
    first->SetDefaultSpeed(7.5f);
    Hold();
    // The checkpoint must be registered before the spikes are reached, since the respawn below
    // relies on it.
    ASSERT_TRUE(RunUntil([&] { return first->LastCheckPoint.Get() != nullptr; }, 2.0));
    EXPECT_EQ(&first->LastCheckPoint->GetGameObject(), engine::GameObject::Find("Start"));

    // The spikes kill without a ragdoll: lives 3 -> 2, OnDeath(runner, true), the level goes on and
    // the runner keeps gliding at its last speed with nobody steering.
    ASSERT_TRUE(RunUntil([&] { return first->IsDead(); }, 3.0));
    ASSERT_EQ(Deaths().size(), 1u);
    EXPECT_EQ(Deaths()[0], std::make_pair(first, true));
    EXPECT_EQ(first->m_numLifes, 2);
    EXPECT_EQ(level.m_state(), LevelState::Playing);
    EXPECT_EQ(first->m_state, MovementState::SplineMovement);
    EXPECT_TRUE(first->m_splineMovement()->Enabled());
    Release();
    const float glideFrom = first->m_splineMovement()->m_currentDistance;
    Frames(30);
    // 30 frames are 0.5 s, so at 7.5 units per second the runner glides 3.75 units although the
    // screen was released.
    EXPECT_NEAR(first->m_splineMovement()->m_currentDistance - glideFrom, 7.5f * 0.5f, 0.2f);
    EXPECT_FLOAT_EQ(first->Speed(), 7.5f);
    first->Die(true); // a second death is ignored
    EXPECT_EQ(first->m_numLifes, 2);
    EXPECT_EQ(Deaths().size(), 1u);

    // Two seconds after the death a fresh runner stands at the Start checkpoint.
    const double waited = UntilRespawned(first) + 0.5;
    // The added 0.5 is the 30 frames of gliding already run since the death. Two frames of slack
    // remain around the 2 s.
    EXPECT_NEAR(waited, 2.0, 2.0 / 60.0);
    game::Mover* second = PlayerMover();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    engine::GameObject* track = engine::GameObject::Find("Track");
    EXPECT_EQ(second->GetTransform().Parent(), &track->GetTransform());
    EXPECT_EQ(second->m_numLifes, 2);
    EXPECT_FLOAT_EQ(second->m_speedLerpFactor, 7.f);
    EXPECT_FLOAT_EQ(second->DefaultSpeed(), 7.5f);
    EXPECT_FLOAT_EQ(second->m_splineMovement()->m_horizontalPosOffset, 0.5f);
    EXPECT_FLOAT_EQ(second->Speed(), 0.f);
    EXPECT_TRUE(second->InputEnabled);
    // No frame has run since the respawn, so the new runner has not touched a checkpoint trigger
    // yet.
    EXPECT_EQ(second->LastCheckPoint.Get(), nullptr);
    EXPECT_FALSE(second->m_animStateOverride.has_value());
    EXPECT_EQ(second->m_state, MovementState::SplineMovement);
    EXPECT_TRUE(Active("CameraStart"));
    // Both runners go by the name Player, and the dead one may still be found in the frame of the
    // respawn. One frame later the name must lead to the new runner.
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("Player"), &second->GetGameObject()) << "the dead runner is gone";
    // Joined its track at the checkpoint, in its copied lane.
    const engine::Vector3 p = second->GetTransform().Position();
    EXPECT_NEAR(p.x, 0.5f, 1e-3f);
    EXPECT_NEAR(p.y, 0.9f, 1e-3f);
    EXPECT_NEAR(p.z, 0.5f, 0.01f);

    // Through the middle checkpoint and its camera trigger into the hammer: a ragdoll death.
    engine::GameObject::Find("Spikes")->SetActive(false);
    // With the spikes off, holding carries the second runner past the spot where the first one
    // died.
    Hold();
    ASSERT_TRUE(RunUntil([&] { return second->IsDead(); }, 8.0));
    EXPECT_EQ(&second->LastCheckPoint->GetGameObject(), engine::GameObject::Find("Middle"));
    EXPECT_TRUE(Active("CameraMiddle"));
    EXPECT_FALSE(Active("CameraStart"));
    EXPECT_FLOAT_EQ(Camera()->m_smoothTime, 0.5f);
    // Dying beyond z 38 keeps the place of death well apart from the middle checkpoint at z 30, so
    // the respawn position below cannot be mistaken for it.
    EXPECT_GT(second->GetTransform().Position().z, 38.f);
    ASSERT_EQ(Deaths().size(), 2u);
    EXPECT_EQ(Deaths()[1], std::make_pair(second, true));
    EXPECT_EQ(second->m_numLifes, 1);
    // Unlike the death on the spikes, this one ends the track movement: the follower stops, and
    // the animator is switched off so that its pose does not compete with the physics now moving
    // the limbs.
    EXPECT_EQ(second->m_state, MovementState::Static);
    EXPECT_FALSE(second->m_splineMovement()->Enabled());
    EXPECT_FALSE(second->m_animatorCharacter->Enabled());
    EXPECT_TRUE(second->MainRigidbody()->IsKinematic()) << "the main body is not touched";
    engine::Transform* torsoTransform =
        second->m_animatorCharacter->GetGameObject().GetTransform().Find("Torso");
    ASSERT_NE(torsoTransform, nullptr);
    engine::GameObject* torso = &torsoTransform->GetGameObject();
    EXPECT_FALSE(torso->GetComponent<engine::Rigidbody>()->IsKinematic());
    // Height and animator speed are noted before the 30 frames, because both checks below are
    // relative to the moment of death.
    const float torsoY = torso->GetTransform().Position().y;
    const float animSpeed = second->AnimatorSpeed();
    Frames(30);
    EXPECT_LT(torso->GetTransform().Position().y, torsoY - 0.5f) << "the limbs fall";
    EXPECT_LT(second->AnimatorSpeed(), animSpeed * 0.2f) << "speed decays in Static";

    // Respawned at the middle checkpoint with its camera point anchored anew.
    UntilRespawned(second);
    game::Mover* third = PlayerMover();
    ASSERT_NE(third, second);
    EXPECT_EQ(third->m_numLifes, 1);
    EXPECT_TRUE(Active("CameraMiddle"));
    // Exactly one frame: no Release came since the last Hold, and a runner at 7.5 units per second
    // covers 0.125 in a frame, far more than the 0.01 allowed below.
    Frames(1);
    EXPECT_NEAR(third->GetTransform().Position().z, 30.f, 0.01f);

    // The last life: the level fails at once, and the dead runner then stays where it fell.
    Hold();
    ASSERT_TRUE(RunUntil([&] { return third->IsDead(); }, 4.0));
    EXPECT_EQ(third->m_numLifes, 0);
    ASSERT_EQ(Deaths().size(), 3u);
    // The second value is false because no life is left, so listeners learn at once that no
    // respawn will follow.
    EXPECT_EQ(Deaths()[2], std::make_pair(third, false));
    EXPECT_EQ(level.m_state(), LevelState::Failed);
    // 240 frames are 4 s, twice the respawn delay, so a late respawn or removal would show.
    Frames(240);
    EXPECT_EQ(PlayerMover(), third);
    EXPECT_NE(engine::GameObject::Find("Player"), nullptr);
}

TEST_F(MoverDeathTest, ARunnerThatPassedNoCheckpointRespawnsAtTheLevelsStart) {
    game::LevelManager& level = LoadLevel("levels/Hazards.prefab.json");
    level.StartGameplay();
    game::Mover* first = PlayerMover();
    // No frame has run since the start, so the runner has met no checkpoint trigger. Running
    // frames before Die would let it register one and defeat the test.
    ASSERT_EQ(first->LastCheckPoint.Get(), nullptr);
    first->Die(false);
    UntilRespawned(first);
    game::Mover* second = PlayerMover();
    ASSERT_NE(second, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_numLifes, 2);
    Frames(1);
    // This is the same z as after the respawn at the Start checkpoint in the test above.
    EXPECT_NEAR(second->GetTransform().Position().z, 0.5f, 0.01f);
    EXPECT_EQ(level.m_state(), LevelState::Playing);
    // Falling back to the level's start is a regular case and must not log an error, unlike the
    // missing start checkpoint in the next test.
    EXPECT_FALSE(m_log.Contains(engine::LogLevel::Error, "respawn"));
}

TEST_F(MoverDeathTest, ALevelWithoutAStartCheckpointSaysSoAndFailsInsteadOfLosingThePlayer) {
    game::LevelManager& level = LoadLevel("levels/Hazards.prefab.json");
    // Together with a death before the first frame, this leaves the respawn neither a last
    // checkpoint nor a start to use.
    level.m_startCheckPoint = nullptr;
    level.StartGameplay();
    game::Mover* player = PlayerMover();
    player->Die(false);
    // The death itself leaves the level playing, as lives remain. The failure comes only when the
    // respawn is due.
    EXPECT_EQ(level.m_state(), LevelState::Playing);
    // 125 frames are about 2.08 s, just past the 2 s delay.
    Frames(125);
    EXPECT_TRUE(m_log.Contains(
        engine::LogLevel::Error,
        "Cannot respawn 'Player': it passed no checkpoint and the level names no start checkpoint"));
    EXPECT_EQ(level.m_state(), LevelState::Failed);
    // The dead player is removed even though nobody replaces it; one more frame lets the removal
    // take effect.
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("Player"), nullptr);
}

TEST_F(MoverDeathTest, ARivalOnItsLastLifeIsRemovedAfterTheDelayWithoutFailingTheLevel) {
    game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    level.StartGameplay();
    game::Mover* rival = FindMover("Rival");
    ASSERT_NE(rival, nullptr);
    rival->Die(true);
    ASSERT_EQ(Deaths().size(), 1u);
    // The rival has no life left after this death, so the flag is false, yet the level goes on:
    // only the player's last life fails it.
    EXPECT_EQ(Deaths()[0], std::make_pair(rival, false));
    EXPECT_EQ(level.m_state(), LevelState::Playing);
    // Brackets the 2 s delay: after 115 frames (about 1.92 s) the rival is still there, after 125
    // (about 2.08 s) it is gone.
    Frames(115);
    EXPECT_NE(engine::GameObject::Find("Rival"), nullptr);
    Frames(10);
    EXPECT_EQ(engine::GameObject::Find("Rival"), nullptr);
    EXPECT_EQ(level.m_state(), LevelState::Playing);
}

TEST_F(MoverDeathTest, ARivalWithLivesLeftComesBackFromTheRivalTemplateInItsLane) {
    game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    level.StartGameplay();
    game::Mover* rival = FindMover("Rival");
    // The level's rival starts on its last life, as the test above shows, so it needs more to come
    // back at all. One death then leaves 2.
    rival->m_numLifes = 3;
    // A few frames let the rival register a checkpoint, which the next line requires.
    Frames(5);
    ASSERT_NE(rival->LastCheckPoint.Get(), nullptr);
    rival->Die(true);
    EXPECT_EQ(Deaths().back(), std::make_pair(rival, true));
    Frames(125);
    game::Mover* fresh = FindMover("Rival");
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, rival);
    // Having AIInput but no Player component tells a rival from a player, so this shows which
    // template the fresh runner was made from.
    EXPECT_NE(fresh->GetComponent<game::AIInput>(), nullptr);
    EXPECT_EQ(fresh->GetComponent<game::Player>(), nullptr);
    EXPECT_EQ(fresh->m_numLifes, 2);
    EXPECT_NEAR(fresh->GetTransform().Position().x, 1.5f, 1e-3f);
    EXPECT_EQ(level.m_player()->m_mover(), PlayerMover()) << "the player is untouched";
}

TEST_F(MoverDeathTest, DeadRunnersStayWhileTheLevelIsNotPlaying) {
    game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    game::Mover* rival = FindMover("Rival");
    rival->Die(false);
    // 300 frames are 5 s, well over the 2 s delay, so a timer that ran while waiting would have
    // removed the rival by now.
    Frames(300); // waiting to start: the respawn timer is frozen
    EXPECT_NE(engine::GameObject::Find("Rival"), nullptr);
    level.StartGameplay();
    Frames(125);
    EXPECT_EQ(engine::GameObject::Find("Rival"), nullptr);
}

// --- animation parameters ---------------------------------------------------------------------

class MoverAnimationTest : public GameFixture {};

// Steps of 0.02 s give a blend of 0.1 per frame, which keeps the expected values easy to work out
// by hand.
TEST_F(MoverAnimationTest, SpeedFollowsTheTrackSpeedExponentiallyAndAnimStateTakesTheOverride) {
    LoadLevel("levels/Straight.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    engine::Animator* animator = player->m_animatorCharacter.Get();
    ASSERT_NE(animator, nullptr);
    Hold();
    Frames(1, 0.02);
    // t = 5 x 0.02 = 0.1 per frame: one frame from 0 towards 1 gives 0.1, the next 0.19.
    EXPECT_NEAR(animator->GetFloat("speed"), 0.1f, 1e-5f);
    Frames(1, 0.02);
    EXPECT_NEAR(animator->GetFloat("speed"), 0.19f, 1e-5f);
    EXPECT_EQ(animator->GetInteger("anim_state"), 0);
    // Each frame leaves 0.9 of the gap, so 100 more frames shrink the remaining 0.81 to about
    // 0.00002, well within 0.001.
    Frames(100, 0.02);
    EXPECT_NEAR(animator->GetFloat("speed"), 1.f, 1e-3f);

    // The override replaces only the value shown. Once it is cleared, the runner's own state, 0,
    // returns without being set again.
    player->SetAnimationStateOverride(AnimState::Sliding);
    Frames(1, 0.02);
    EXPECT_EQ(animator->GetInteger("anim_state"), 3);
    player->ClearAnimationStateOverride();
    Frames(1, 0.02);
    EXPECT_EQ(animator->GetInteger("anim_state"), 0);

    Release();
    Frames(100, 0.02);
    EXPECT_NEAR(animator->GetFloat("speed"), 0.f, 1e-3f);

    // A runner whose cruising speed is 0 reads as standing, never as a division by zero.
    player->InputEnabled = false;
    // With input disabled the runner keeps the speed it is given, so 4 stays in place and is
    // really measured against a default of 0. With input enabled and the screen released, the
    // speed would drop to 0 first.
    player->SetDefaultSpeed(0.f);
    player->SetSpeed(4.f);
    Frames(10, 0.02);
    EXPECT_TRUE(std::isfinite(animator->GetFloat("speed")));
    EXPECT_NEAR(animator->GetFloat("speed"), 0.f, 1e-3f);
}

// A free runner's velocity changes from frame to frame, so the loop checks each blending step
// against the velocity measured in that frame instead of against fixed numbers.
TEST_F(MoverAnimationTest, AFreeRunnersSpeedIsItsVelocityOverTheTopSpeedAndAZeroTopSpeedGivesZero) {
    LoadLevel("levels/Gap.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    engine::Animator* animator = player->m_animatorCharacter.Get();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return player->m_state == MovementState::FreeMovement; }, 3.0));
    const float maxSpeed = Data().m_freeMovementParams.maxSpeed;
    for (int frame = 0; frame < 10; ++frame) {
        // Must be read before the frame, as it is the starting point of the step. The velocity is
        // read afterwards and includes the vertical part.
        const float before = player->AnimatorSpeed();
        Frames(1, 0.02);
        const float n = glm::length(player->MainRigidbody()->Velocity()) / maxSpeed;
        // The 0.1 is 5 x 0.02 again: a tenth of the gap between the old value and the target is
        // closed.
        EXPECT_NEAR(animator->GetFloat("speed"), before + (n - before) * 0.1f, 1e-4f) << "frame " << frame;
    }
    // Changed while the runner is moving, so its velocity is not 0 when the top speed becomes 0.
    Data().m_freeMovementParams.maxSpeed = 0.f;
    // 60 frames leave 0.9^60, about 0.002, of the earlier value, which fits the tolerance of 0.01.
    Frames(60, 0.02);
    EXPECT_TRUE(std::isfinite(animator->GetFloat("speed")));
    EXPECT_NEAR(animator->GetFloat("speed"), 0.f, 0.01f);
}

} // namespace
