// The level's camera work on a running level: camera points switched by triggers, the offset a
// point keeps to the player, the fake parenting that swings a point round with the player, and the
// game camera's critically damped glide (no overshoot, no spin on a flipped quaternion, nothing
// while game time stands still).
#include "GameFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/camera/CameraPoint.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/FakeChild.h"

using game::CameraPoint;
using testing_support::GameFixture;

namespace {

class GameCameraTest : public GameFixture {
protected:
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        GameFixture::TearDown();
    }
    // Looked up under the level, where inactive points are found too.
    CameraPoint& Point(const char* name) {
        return *Level().GetTransform().Find(name)->GetComponent<CameraPoint>();
    }
    bool Active(const char* name) { return Point(name).GetGameObject().ActiveInHierarchy(); }
};

void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(GameCameraTest, TriggersSwitchPointsThatKeepTheirOffsetOrSwingRoundWithThePlayer) {
    game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    CameraPoint& follow = Point("CameraFollow");
    EXPECT_TRUE(Active("CameraFollow"));
    EXPECT_FALSE(Active("CameraSide"));
    EXPECT_FLOAT_EQ(Camera()->m_smoothTime, 0.3f);
    game::Mover* player = PlayerMover();
    const engine::Quaternion designed = engine::Quat::Euler(20.f, 0.f, 0.f);
    level.StartGameplay();
    Hold();
    Frames(2);
    const engine::Vector3 offset = follow.Offset();
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        ExpectNear(follow.GetTransform().Position() - player->GetTransform().Position(), offset, 1e-4f,
                   "offset kept");
        ASSERT_LT(engine::Quat::Angle(follow.GetTransform().Rotation(), designed), 0.01f)
            << "the point never turns";
    }

    // The side trigger switches to the fake-parented point with a smooth time of 1.5.
    ASSERT_TRUE(RunUntil([&] { return Active("CameraSide"); }, 5.0));
    EXPECT_FALSE(Active("CameraFollow"));
    EXPECT_FLOAT_EQ(Camera()->m_smoothTime, 1.5f);
    CameraPoint& side = Point("CameraSide");
    ASSERT_NE(side.GetComponent<helpers::FakeChild>(), nullptr);
    Frames(1);
    const engine::Vector3 relative = side.GetTransform().Position() - player->GetTransform().Position();
    const engine::Quaternion relativeRotation =
        glm::inverse(player->GetTransform().Rotation()) * side.GetTransform().Rotation();
    Frames(20);
    ExpectNear(side.GetTransform().Position() - player->GetTransform().Position(), relative, 1e-3f,
               "follows");

    // The player turns 90 degrees: the point swings round with it.
    Release();
    Frames(2);
    player->m_splineMovement()->m_setRotation = false;
    const engine::Quaternion turn = engine::Quat::Euler(0.f, 90.f, 0.f);
    player->GetTransform().SetRotation(turn * player->GetTransform().Rotation());
    Frames(1);
    ExpectNear(side.GetTransform().Position() - player->GetTransform().Position(), turn * relative, 1e-3f,
               "swung");
    EXPECT_LT(engine::Quat::Angle(side.GetTransform().Rotation(),
                                  player->GetTransform().Rotation() * relativeRotation),
              0.05f);
}

TEST_F(GameCameraTest, EnablingAPointAgainPutsItBackAndAStaticPointStaysThere) {
    game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    CameraPoint& follow = Point("CameraFollow");
    level.StartGameplay();
    Hold();
    Frames(60);
    const float playerZ = PlayerMover()->GetTransform().Position().z;
    ASSERT_GT(playerZ, 4.f);
    level.EnableCameraPoint(follow, 0.f);
    EXPECT_TRUE(Active("CameraFollow"));
    ExpectNear(follow.GetTransform().Position(), {0.f, 5.f, -8.f}, 1e-4f, "back at its designed position");
    ExpectNear(follow.Offset(), engine::Vector3(0.f, 5.f, -8.f) - PlayerMover()->GetTransform().Position(),
               1e-4f, "a fresh offset");
    follow.m_staticCam = true;
    Frames(30);
    ExpectNear(follow.GetTransform().Position(), {0.f, 5.f, -8.f}, 1e-4f, "static");
}

TEST_F(GameCameraTest, TheCameraGlidesToTheActivePointWithoutOvershootAndWithoutSpinning) {
    LoadLevel("levels/Straight.prefab.json"); // waiting to start: the point stands still
    engine::Transform& camera = Camera()->GetTransform();
    const engine::Vector3 start = camera.Position();
    const engine::Vector3 target{0.f, 5.f, -8.f};
    const engine::Quaternion targetRotation = engine::Quat::Euler(20.f, 0.f, 0.f);
    float lastDistance = glm::length(target - start);
    for (int frame = 0; frame < 240; ++frame) {
        Frames(1);
        const engine::Vector3 p = camera.Position();
        ASSERT_LE(glm::dot(target - start, p - target), 1e-4f) << "passed the target at frame " << frame;
        const float distance = glm::length(target - p);
        ASSERT_LE(distance, lastDistance + 1e-5f) << "frame " << frame;
        lastDistance = distance;
    }
    ExpectNear(camera.Position(), target, 1e-3f, "arrived");
    EXPECT_LT(engine::Quat::Angle(camera.Rotation(), targetRotation), 0.1f);

    // The same rotation written with the opposite sign: the camera does not move.
    const engine::Quaternion q = camera.Rotation();
    camera.SetRotation(-q);
    for (int frame = 0; frame < 30; ++frame) {
        Frames(1);
        ASSERT_LT(engine::Quat::Angle(camera.Rotation(), targetRotation), 0.1f) << "frame " << frame;
    }

    // With game time stopped nothing turns.
    camera.SetRotation(engine::Quat::Identity());
    engine::Time::SetTimeScale(0.f);
    Frames(10);
    EXPECT_LT(engine::Quat::Angle(camera.Rotation(), engine::Quat::Identity()), 1e-3f);
    engine::Time::SetTimeScale(1.f);
    Frames(10);
    EXPECT_GT(engine::Quat::Angle(camera.Rotation(), engine::Quat::Identity()), 1.f);
}

} // namespace
