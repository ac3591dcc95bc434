// Runner movement on real physics: the speed rules on a track, leaving a stop-at-end track as a free
// body, jumping in jump triggers with the forward push held until landing (and no longer once the
// pad or the runner is switched off inside one), hanging from a moving bar with its cooldown and
// letting go, and blending onto a second track.
#include "GameFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/TrackSpline.h"
#include "game/GameManagerData.h"
#include "game/level/JumpTrigger.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "game/runner/MoverInput.h"

#include <cmath>

using game::AnimState;
using game::MovementState;
using testing_support::GameFixture;

namespace {

class MoverMovementTest : public GameFixture {
protected:
    /// The Gap level's player, run off its track and put standing into the jump pad, screen released.
    game::Mover* StandInTheJumpPad() {
        LoadLevel("levels/Gap.prefab.json").StartGameplay();
        game::Mover* player = PlayerMover();
        Hold();
        EXPECT_TRUE(RunUntil([&] { return player->m_state == MovementState::FreeMovement; }, 3.0));
        Release();
        Frames(1);
        player->MainRigidbody()->SetPosition({0.f, 0.9f, 11.f}); // on the ground before the gap
        player->MainRigidbody()->SetVelocity(engine::Vector3(0.f));
        Frames(10);
        EXPECT_EQ(player->JumpTriggerCount, 1);
        return player;
    }
};

struct SpeedCase {
    const char* name;
    game::LevelState level;
    bool inputEnabled;
    bool hold;
    float speed;
    float defaultSpeed;
    float expected;
};

TEST_F(MoverMovementTest, TrackSpeedFollowsInputLevelStateAndInputEnabled) {
    const SpeedCase cases[] = {
        {"waiting to start, held", game::LevelState::WaitingToStart, true, true, 12.f, 8.f, 0.f},
        {"won, held", game::LevelState::Won, true, true, 12.f, 8.f, 0.f},
        {"failed, input disabled", game::LevelState::Failed, false, false, 6.f, 8.f, 0.f},
        {"playing, held, faster than default", game::LevelState::Playing, true, true, 12.f, 8.f, 12.f},
        {"playing, held, slower than default", game::LevelState::Playing, true, true, 3.f, 8.f, 8.f},
        {"playing, released", game::LevelState::Playing, true, false, 12.f, 8.f, 0.f},
        {"playing, input disabled, released", game::LevelState::Playing, false, false, 6.f, 8.f, 6.f},
        {"playing, input disabled, held", game::LevelState::Playing, false, true, 3.f, 8.f, 3.f},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
        if (c.level != game::LevelState::WaitingToStart) {
            level.StartGameplay();
        }
        if (c.level == game::LevelState::Won) {
            level.Win();
        } else if (c.level == game::LevelState::Failed) {
            level.Fail();
        }
        ASSERT_EQ(level.m_state(), c.level);
        game::Mover* player = PlayerMover();
        ASSERT_NE(player, nullptr);
        c.hold ? Hold() : Release();
        player->InputEnabled = c.inputEnabled;
        player->SetSpeed(c.speed);
        player->SetDefaultSpeed(c.defaultSpeed);
        for (int frame = 0; frame < 10; ++frame) {
            Frames(1);
            ASSERT_FLOAT_EQ(player->Speed(), c.expected) << "frame " << frame;
        }
        EXPECT_EQ(player->m_state, MovementState::SplineMovement);
    }
}

TEST_F(MoverMovementTest, AHeldRunnerAdvancesAtItsDefaultSpeedAndStopsWhenReleased) {
    LoadLevel("levels/Straight.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    ASSERT_NE(player, nullptr);
    const helpers::Spline3DMovement& follower = *player->m_splineMovement();
    const float z0 = player->GetTransform().Position().z;
    Hold();
    Frames(61); // the first frame sees the press and sets the speed; 60 frames move at 6 units per second
    EXPECT_NEAR(player->GetTransform().Position().z - z0, 6.f, 0.15f);
    EXPECT_NEAR(follower.m_currentDistance, player->GetTransform().Position().z, 0.01f);
    Release();
    Frames(2);
    const float stopped = follower.m_currentDistance;
    Frames(30);
    EXPECT_FLOAT_EQ(follower.m_currentDistance, stopped);
}

struct InputCase {
    const char* name;
    engine::InputEvent::Type type;
    engine::KeyCode key;
    bool wants;
};

TEST_F(MoverMovementTest, ThePlayerWantsToMoveExactlyWhileTheScreenIsTouchedOrSpaceIsHeld) {
    using Type = engine::InputEvent::Type;
    const InputCase cases[] = {
        {"nothing", Type::MouseMove, engine::KeyCode::None, false},
        {"primary button", Type::MouseDown, engine::KeyCode::None, true},
        {"a finger", Type::TouchDown, engine::KeyCode::None, true},
        {"space", Type::KeyDown, engine::KeyCode::Space, true},
        {"another key", Type::KeyDown, engine::KeyCode::A, false},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel("levels/Straight.prefab.json").StartGameplay();
        auto* input = PlayerMover()->GetComponent<game::PlayerInput>();
        ASSERT_NE(input, nullptr);
        engine::InputEvent down;
        down.type = c.type;
        down.key = c.key;
        down.position = {270.f, 480.f};
        Input().Schedule(0.0, down);
        Frames(1);
        EXPECT_EQ(input->WantsToMoveForward(), c.wants);
        EXPECT_FLOAT_EQ(PlayerMover()->Speed(), c.wants ? 6.f : 0.f);
        engine::InputEvent up = down;
        up.type = c.type == Type::MouseDown   ? Type::MouseUp
                  : c.type == Type::TouchDown ? Type::TouchUp
                  : c.type == Type::KeyDown   ? Type::KeyUp
                                              : Type::MouseMove;
        Input().Schedule(0.0, up);
        Frames(1);
        EXPECT_FALSE(input->WantsToMoveForward());
        EXPECT_FLOAT_EQ(PlayerMover()->Speed(), 0.f);
    }
}

TEST_F(MoverMovementTest, ThePlayerKeepsRunningWhileASecondFingerStaysOnTheScreen) {
    using Type = engine::InputEvent::Type;
    LoadLevel("levels/Straight.prefab.json").StartGameplay();
    auto touch = [&](Type type, int finger, float x) {
        engine::InputEvent e;
        e.type = type;
        e.id = finger;
        e.position = {x, 480.f};
        Input().Schedule(0.0, e);
        Frames(1);
    };
    touch(Type::TouchDown, 1, 200.f);
    touch(Type::TouchDown, 2, 340.f);
    touch(Type::TouchUp, 1, 200.f);
    Frames(10);
    EXPECT_FLOAT_EQ(PlayerMover()->Speed(), 6.f) << "the second finger holds on";
    touch(Type::TouchUp, 2, 340.f);
    EXPECT_FLOAT_EQ(PlayerMover()->Speed(), 0.f);
}

TEST_F(MoverMovementTest, WithoutGroundLayersAFreeRunnerIsNeverGroundedSoItNeverJumps) {
    Data().m_groundLayers = engine::LayerMask(0u);
    LoadLevel("levels/Gap.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    Hold();
    float highest = 0.f;
    float furthest = 0.f;
    for (int frame = 0; frame < 180; ++frame) {
        Frames(1);
        ASSERT_NE(player->m_animState, AnimState::Jumping) << "frame " << frame;
        highest = std::max(highest, player->GetTransform().Position().y);
        furthest = std::max(furthest, player->GetTransform().Position().z);
    }
    EXPECT_GT(furthest, 12.f) << "it ran through the jump pad";
    EXPECT_LT(highest, 0.95f);
}

float Horizontal(const engine::Vector3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

TEST_F(MoverMovementTest,
       TheEndOfAStopAtEndTrackMakesAFreeBodyThatJumpsInAJumpTriggerAndIsPushedUntilItLands) {
    LoadLevel("levels/Gap.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    ASSERT_NE(player, nullptr);
    engine::Rigidbody* body = player->MainRigidbody();
    const game::FreeMovementParams& params = Data().m_freeMovementParams;
    Hold();
    const engine::Vector3 facing = player->GetTransform().Forward();
    // The frame on which the follower stops at the end, or the next one, the runner leaves the
    // track as a dynamic body heading the way it faced.
    ASSERT_TRUE(RunUntil([&] { return player->m_splineMovement()->m_hasReachedEnd; }, 3.0));
    if (player->m_state == MovementState::SplineMovement) {
        Frames(1);
    }
    EXPECT_EQ(player->m_state, MovementState::FreeMovement);
    EXPECT_EQ(player->m_animState, AnimState::Walking);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_FALSE(player->m_splineMovement()->Enabled());

    // Pushed forward along that direction; the horizontal speed is held at the top speed (the clamp
    // works on the velocity before the step's own push, so one push may ride on top of it).
    float fastest = 0.f;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (player->m_animState == AnimState::Jumping) {
                return true; // the jump's own forward part rides on top of the push
            }
            fastest = std::max(fastest, Horizontal(body->Velocity()));
            return false;
        },
        3.0));
    EXPECT_GT(fastest, params.maxSpeed * 0.99f);
    EXPECT_LE(fastest, params.maxSpeed + params.acceleration + 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(body->Velocity() * engine::Vector3(1, 0, 1)), facing), 1.f, 1e-3f);
    EXPECT_GE(player->JumpTriggerCount, 1);
    EXPECT_FLOAT_EQ(player->m_jumpUpScale, 6.f);
    EXPECT_FLOAT_EQ(player->m_jumpForwardScale, 2.f);
    EXPECT_GT(body->Velocity().y, 4.f);

    // Released in the air: the push goes on until the ground ray hits again, despite the drag.
    Release();
    Frames(1);
    bool landed = false;
    for (int frame = 0; frame < 120 && !landed; ++frame) {
        Frames(1);
        landed = player->m_animState == AnimState::Walking;
        if (!landed) {
            EXPECT_GT(body->Velocity().z, params.maxSpeed * 0.95f) << "frame " << frame;
        }
    }
    ASSERT_TRUE(landed);
    EXPECT_FALSE(player->IsDead());
    const float landingSpeed = body->Velocity().z;
    Frames(30);
    EXPECT_LT(body->Velocity().z, landingSpeed * 0.5f) << "no push once grounded without input";
    EXPECT_GT(player->GetTransform().Position().z, 15.f);
}

TEST_F(MoverMovementTest, AGroundedRunnerInAJumpTriggerJumpsOnlyWhileItsInputAsks) {
    LoadLevel("levels/Gap.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    engine::Rigidbody* body = player->MainRigidbody();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return player->m_state == MovementState::FreeMovement; }, 3.0));
    Release();
    Frames(1);
    // Put the runner, standing, into the jump pad.
    body->SetPosition({0.f, 0.9f, 11.f});
    body->SetVelocity(engine::Vector3(0.f));
    Frames(20);
    EXPECT_EQ(player->JumpTriggerCount, 1);
    EXPECT_EQ(player->m_animState, AnimState::Walking);
    EXPECT_NEAR(body->Velocity().y, 0.f, 0.2f) << "no jump without input";
    EXPECT_NEAR(body->Velocity().z, 0.f, 0.05f) << "no push without input";
    EXPECT_NEAR(player->GetTransform().Position().z, 11.f, 0.05f);

    // A second, overlapping jump trigger counts separately and, entered last, sets the scales; when
    // the first goes away the runner is still inside one.
    engine::GameObject* spring = engine::GameObject::Create("Spring");
    spring->GetTransform().SetPosition({0.f, 1.f, 10.f});
    auto* area = spring->AddComponent<engine::BoxCollider>();
    area->SetSize({2.f, 3.f, 4.f});
    area->SetIsTrigger(true);
    auto* jump = spring->AddComponent<game::JumpTrigger>();
    jump->m_jumpForwardScale = 0.f;
    jump->m_jumpUpScale = 3.f;
    Frames(3);
    EXPECT_EQ(player->JumpTriggerCount, 2);
    EXPECT_FLOAT_EQ(player->m_jumpUpScale, 3.f);
    EXPECT_FLOAT_EQ(player->m_jumpForwardScale, 0.f);
    body->SetPosition({0.f, 0.9f, 9.4f}); // out of the pad (z 10 to 12), still on the spring (z 8 to 12)
    Frames(2);
    EXPECT_EQ(player->JumpTriggerCount, 1);
    EXPECT_FLOAT_EQ(player->m_jumpUpScale, 3.f) << "the scales stay";

    Hold();
    ASSERT_TRUE(RunUntil([&] { return player->m_animState == AnimState::Jumping; }, 0.2));
    EXPECT_GT(body->Velocity().y, 2.f);
    EXPECT_LT(body->Velocity().y, 3.01f) << "with the spring's up scale of 3";
}

enum class Way { Deactivate, DisableCollider, Destroy };

/// Takes a collider out of the world: its object deactivated, the collider disabled, or doomed
/// (its object or the collider itself) destroyed at the end of the frame.
void SwitchOff(Way way, engine::Collider& collider, engine::Object& doomed) {
    switch (way) {
    case Way::Deactivate:
        collider.GetGameObject().SetActive(false);
        break;
    case Way::DisableCollider:
        collider.SetEnabled(false);
        break;
    case Way::Destroy:
        engine::Destroy(&doomed);
        break;
    }
}

struct SwitchOffCase {
    const char* name;
    Way way;
    bool pad; ///< the pad's side goes, else the runner's
};

TEST_F(MoverMovementTest, AJumpPadOrARunnerSwitchedOffInsideItEndsTheCountSoHoldingDoesNotJump) {
    const SwitchOffCase cases[] = {
        {"pad deactivated", Way::Deactivate, true},
        {"pad's collider disabled", Way::DisableCollider, true},
        {"pad destroyed", Way::Destroy, true},
        {"runner deactivated", Way::Deactivate, false},
        {"runner's collider disabled", Way::DisableCollider, false},
        {"runner's collider destroyed", Way::Destroy, false},
    };
    for (const SwitchOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        game::Mover* player = StandInTheJumpPad();
        ASSERT_EQ(player->JumpTriggerCount, 1);
        engine::Rigidbody* body = player->MainRigidbody();
        engine::GameObject* pad = engine::GameObject::Find("JumpPad");
        ASSERT_NE(pad, nullptr);
        auto* collider =
            c.pad ? pad->GetComponent<engine::Collider>() : player->GetComponent<engine::Collider>();
        if (c.pad) {
            SwitchOff(c.way, *collider, *pad);
        } else {
            SwitchOff(c.way, *collider, *collider);
        }
        Frames(1);
        EXPECT_EQ(player->JumpTriggerCount, 0) << "both sides heard it leave";

        if (!c.pad) {
            if (c.way != Way::Destroy) {
                player->GetGameObject().SetActive(true);
                collider->SetEnabled(true);
                Frames(2);
                EXPECT_EQ(player->JumpTriggerCount, 1) << "back inside, counted once";
            }
            continue;
        }
        Hold();
        for (int frame = 0; frame < 20; ++frame) {
            Frames(1);
            ASSERT_NE(player->m_animState, AnimState::Jumping) << "frame " << frame;
            ASSERT_LT(body->Velocity().y, 0.5f) << "frame " << frame;
        }
        EXPECT_GT(player->GetTransform().Position().z, 11.5f) << "runs on instead";
        Release();
    }
}

TEST_F(MoverMovementTest, AttachFromFreeMovementHangsFromTheMovingBarHonoursTheCooldownAndLetsGoWithAJump) {
    LoadLevel("levels/HangAndSwitch.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    engine::Rigidbody* body = player->MainRigidbody();
    engine::GameObject* bar = engine::GameObject::Find("Bar");
    ASSERT_NE(bar, nullptr);

    // On the track an attach is refused.
    player->Attach(bar->GetTransform(), 1.f, 1.f, engine::Vector3(0.f));
    EXPECT_EQ(player->m_state, MovementState::SplineMovement);

    // Run off the track, jump at the pad, let go of the screen in the air: the push carries the
    // runner into the bar, where it hangs.
    Hold();
    ASSERT_TRUE(RunUntil([&] { return player->m_animState == AnimState::Jumping; }, 4.0));
    Release();
    ASSERT_TRUE(RunUntil([&] { return player->m_state == MovementState::Attached; }, 2.0));
    EXPECT_EQ(player->m_animState, AnimState::Hanging);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FLOAT_EQ(player->m_jumpForwardScale, 3.f);
    EXPECT_FLOAT_EQ(player->m_jumpUpScale, 4.f);
    const float ownX = player->GetTransform().Position().x;
    Frames(1);
    // The runner keeps its own x (the offset's x of 9 is never applied) and follows y and z.
    engine::Vector3 p = player->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, ownX);
    EXPECT_NEAR(p.y, 2.6f - 1.2f, 1e-4f);
    EXPECT_NEAR(p.z, 10.f + 0.1f, 1e-4f);

    bar->GetTransform().SetPosition({3.f, 3.1f, 11.f});
    Frames(1);
    p = player->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, ownX);
    EXPECT_NEAR(p.y, 3.1f - 1.2f, 1e-4f);
    EXPECT_NEAR(p.z, 11.f + 0.1f, 1e-4f);

    // Holding lets go with the bar's jump: Detaching, not Jumping.
    Hold();
    Frames(1);
    EXPECT_EQ(player->m_state, MovementState::FreeMovement);
    EXPECT_EQ(player->m_animState, AnimState::Detaching);
    EXPECT_FALSE(body->IsKinematic());
    Frames(1);
    EXPECT_GT(body->Velocity().y, 2.f);
    Release();

    // Less than 0.5 s since the attach: another attach is ignored, even after letting go.
    player->Attach(bar->GetTransform(), 1.f, 1.f, engine::Vector3(0.f));
    EXPECT_EQ(player->m_state, MovementState::FreeMovement);
    Frames(30);
    ASSERT_EQ(player->m_state, MovementState::FreeMovement);
    player->Attach(bar->GetTransform(), 1.f, 1.f, engine::Vector3(0.f, -1.f, 0.f));
    EXPECT_EQ(player->m_state, MovementState::Attached);

    // The bar disappears: the runner lets go on the next frame, without a jump.
    engine::Destroy(bar);
    Frames(1); // the bar goes at the end of this frame
    EXPECT_EQ(player->m_state, MovementState::Attached);
    Frames(1);
    EXPECT_EQ(player->m_state, MovementState::FreeMovement);
    EXPECT_EQ(player->m_animState, AnimState::Detaching);
    Frames(1);
    EXPECT_LE(body->Velocity().y, 0.f);
}

TEST_F(MoverMovementTest, ASwitchTriggerBlendsTheRunnerOntoTheSecondTrackInATenthOfASecond) {
    LoadLevel("levels/HangAndSwitch.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    engine::GameObject* second = engine::GameObject::Find("SecondTrack");
    ASSERT_NE(second, nullptr);
    Hold();
    ASSERT_TRUE(RunUntil([&] { return player->m_state == MovementState::LerpToSpline; }, 8.0));
    EXPECT_TRUE(player->MainRigidbody()->IsKinematic());
    EXPECT_EQ(player->m_animState, AnimState::Walking);
    // Where the blend ends: the nearest point of the second track to where it began.
    engine::Vector3 target;
    engine::Quaternion rotation;
    float distance = 0.f;
    auto* track = second->GetComponent<engine::TrackSpline>();
    double blended = 0.0;
    const double dt = 1.0 / 60.0;
    player->m_splineMovement()->GetProjectOntoSplineResult(*track, target, rotation, distance);
    while (player->m_state == MovementState::LerpToSpline && blended < 1.0) {
        Frames(1, dt);
        blended += dt;
    }
    EXPECT_EQ(player->m_state, MovementState::SplineMovement);
    EXPECT_GE(blended, 0.1 - dt);
    EXPECT_LE(blended, 0.1 + dt);
    EXPECT_EQ(player->m_animState, AnimState::Walking);
    EXPECT_TRUE(player->m_splineMovement()->Enabled());
    EXPECT_EQ(player->m_splineMovement()->m_spline.Get(), track);
    EXPECT_EQ(player->GetTransform().Parent(), &second->GetTransform());
    // On the new track, 2 units to the side, at the follower's lift.
    const engine::Vector3 p = player->GetTransform().Position();
    EXPECT_NEAR(p.x, 2.f, 0.05f);
    EXPECT_NEAR(p.y, 0.9f, 0.05f);
    EXPECT_NEAR(p.z, target.z, 0.5f);
    // Then it runs along that track on input.
    const float d0 = player->m_splineMovement()->m_currentDistance;
    Frames(30);
    EXPECT_GT(player->m_splineMovement()->m_currentDistance, d0 + 2.f);
}

TEST_F(MoverMovementTest, SwitchingFromATrackKeepsTheFollowerRunningAndJoinsTheNearestCurveAtItsDistance) {
    LoadLevel("levels/Straight.prefab.json").StartGameplay();
    game::Mover* player = PlayerMover();
    Hold();
    Frames(30);
    const float z = player->GetTransform().Position().z;
    // Curves of 10, 15 and 10 to the side; the runner stands 4 units into the third one.
    auto* other = engine::GameObject::Create("Other")->AddComponent<engine::TrackSpline>();
    auto node = [](float nodeZ) {
        engine::SplineNode n;
        n.position = {3.f, 0.f, nodeZ};
        n.tangent = {0.f, 0.f, 1.f};
        return n;
    };
    other->SetNodes({node(z - 29.f), node(z - 19.f), node(z - 4.f), node(z + 6.f)});
    player->SetOntoSpline(*other);
    Frames(2);
    EXPECT_EQ(player->m_state, MovementState::LerpToSpline);
    EXPECT_TRUE(player->m_splineMovement()->Enabled());
    EXPECT_FLOAT_EQ(player->Speed(), 6.f);
    ASSERT_TRUE(RunUntil([&] { return player->m_state == MovementState::SplineMovement; }, 0.5));
    EXPECT_EQ(player->m_splineMovement()->m_spline.Get(), other);
    EXPECT_NEAR(player->m_splineMovement()->m_currentDistance, 29.f, 0.01f);
    EXPECT_NEAR(player->GetTransform().Position().x, 3.f, 1e-3f);
}

TEST_F(MoverMovementTest, OnceTheLevelIsOverABlendStopsWhereItIs) {
    game::LevelManager& level = LoadLevel("levels/HangAndSwitch.prefab.json");
    level.StartGameplay();
    game::Mover* player = PlayerMover();
    auto* second = engine::GameObject::Find("SecondTrack")->GetComponent<engine::TrackSpline>();
    player->SetOntoSpline(*second);
    Frames(2);
    ASSERT_EQ(player->m_state, MovementState::LerpToSpline);
    level.Win();
    Frames(1);
    const engine::Vector3 frozen = player->GetTransform().Position();
    Frames(60);
    EXPECT_EQ(player->m_state, MovementState::LerpToSpline) << "the blend timer does not advance";
    EXPECT_EQ(player->GetTransform().Position(), frozen);
}

} // namespace
