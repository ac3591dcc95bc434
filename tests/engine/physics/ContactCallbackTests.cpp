// Trigger and collision hooks as timelines: which pairs report, how often, to whom, and what a
// collider leaving the world owes the other side.
#include "PhysicsTestScene.h"

#include "engine/core/Lifetime.h"

#include <string>

using namespace engine;
using namespace physics_test;

namespace {

using Events = std::vector<std::string>;

class ContactCallbackTest : public PhysicsScene {
protected:
    /// Moves an object along x by dx every frame for the given number of frames.
    void Sweep(GameObject& go, float dx, int frames) {
        for (int i = 0; i < frames; ++i) {
            go.transform().Translate({dx, 0, 0}, Space::World);
            Steps(1);
        }
    }
};

TEST_F(ContactCallbackTest, KinematicBoxMovedThroughATriggerEntersAndExitsOnceOnBothSides) {
    GameObject* trigger = Box("Trigger", {0, 0, 0}, {2, 2, 2}, BodyKind::Static, true);
    GameObject* runner = Box("Runner", {-5, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    GameObject* wall = Box("Wall", {-5, 5, 0}, {1, 1, 1}); // static, moved by code through it too
    Log(*trigger);
    Log(*runner);
    Log(*wall);

    for (int i = 0; i < 100; ++i) {
        runner->transform().Translate({0.1f, 0, 0}, Space::World);
        wall->transform().Translate({0.1f, -0.05f, 0}, Space::World);
        Steps(1);
        if (i == 50) {
            EXPECT_EQ(Log(*trigger).events, (Events{"enter:Runner"})) << "inside, entered once";
        }
    }
    EXPECT_EQ(Log(*trigger).events, (Events{"enter:Runner", "exit:Runner"}));
    EXPECT_EQ(Log(*runner).events, (Events{"enter:Trigger", "exit:Trigger"}));
    EXPECT_TRUE(Log(*wall).events.empty()) << "two static colliders never pair";
}

TEST_F(ContactCallbackTest, DynamicBodyHittingAnObstacleGetsOneCollisionEnterWithIt) {
    ProjectSettings settings;
    settings.layers[8] = "Obstacle";
    Start(settings);
    GameObject* obstacle =
        Box("Spikes", {0, 0, 0}, {4, 1, 4}, BodyKind::Static, false, LayerMask::NameToLayer("Obstacle"));
    GameObject* ball = Sphere("Ball", {0, 3, 0}, 0.5f);
    Log(*obstacle);
    Log(*ball);

    Steps(120); // falls, lands, rests
    ASSERT_EQ(Log(*ball).events, (Events{"collide:Spikes"}));
    const Collision& hit = Log(*ball).collisions[0];
    EXPECT_EQ(hit.gameObject->layer(), 8);
    EXPECT_EQ(hit.collider, obstacle->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_GE(hit.contactCount, 1);
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.f, 1e-3f) << "from the obstacle towards the ball";
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.5f, 0.05f);
    // The ball's bottom (2.5) falls 2 units onto the obstacle's top face (0.5).
    EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2.f * 9.81f * 2.f), 0.4f) << "the impact speed";

    ASSERT_EQ(Log(*obstacle).events, (Events{"collide:Ball"}));
    const Collision& seen = Log(*obstacle).collisions[0];
    EXPECT_EQ(seen.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_NEAR(seen.GetContact(0).normal.y, -1.f, 1e-3f);
    EXPECT_LT(seen.relativeVelocity.y, -4.f);
}

TEST_F(ContactCallbackTest, LayersTheMatrixSeparatesNeitherCollideNorTrigger) {
    ProjectSettings settings;
    settings.SetLayerCollision(8, 9, false);
    Start(settings);
    GameObject* floor = Box("Floor", {0, 0, 0}, {4, 1, 4}, BodyKind::Static, false, 8);
    GameObject* volume = Box("Volume", {0, 3, 0}, {4, 1, 4}, BodyKind::Static, true, 8);
    GameObject* ball = Sphere("Ball", {0, 5, 0}, 0.5f, BodyKind::Dynamic, 9);
    Log(*floor);
    Log(*volume);
    Log(*ball);
    Steps(60);
    EXPECT_LT(ball->transform().GetPosition().y, -2.f) << "fell through the floor";
    EXPECT_TRUE(Log(*ball).events.empty());
    EXPECT_TRUE(Log(*floor).events.empty());
    EXPECT_TRUE(Log(*volume).events.empty());
}

enum class Leave { DestroyObject, DeactivateObject, DisableCollider };

class LeavingTest : public ContactCallbackTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeavingTest, AColliderLeavingWhileInsideReportsExitToTheOtherSide) {
    GameObject* trigger = Box("Trigger", {0, 0, 0}, {3, 3, 3}, BodyKind::Static, true);
    GameObject* runner = Box("Runner", {0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    Log(*trigger);
    Log(*runner);
    Steps(2);
    ASSERT_EQ(Log(*trigger).events, (Events{"enter:Runner"}));

    switch (GetParam()) {
    case Leave::DestroyObject:
        Destroy(runner);
        break;
    case Leave::DeactivateObject:
        runner->SetActive(false);
        break;
    case Leave::DisableCollider:
        runner->GetComponent<Collider>()->SetEnabled(false);
        break;
    }
    Steps(3);
    EXPECT_EQ(Log(*trigger).events, (Events{"enter:Runner", "exit:Runner"}));
    if (GetParam() != Leave::DestroyObject) {
        EXPECT_EQ(Log(*runner).events, (Events{"enter:Trigger"})) << "the leaving side hears nothing";
        // Back inside: a new enter.
        runner->SetActive(true);
        runner->GetComponent<Collider>()->SetEnabled(true);
        Steps(2);
        EXPECT_EQ(Log(*trigger).events, (Events{"enter:Runner", "exit:Runner", "enter:Runner"}));
    }
}

std::string LeaveName(const ::testing::TestParamInfo<Leave>& info) {
    static const char* const kNames[] = {"DestroyObject", "DeactivateObject", "DisableCollider"};
    return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingTest,
                         ::testing::Values(Leave::DestroyObject, Leave::DeactivateObject,
                                           Leave::DisableCollider),
                         LeaveName);

struct PairModeCase {
    ContactPairsMode mode;
    bool kinematicStatic;    ///< a kinematic box hits a static box
    bool kinematicKinematic; ///< a kinematic box hits a kinematic box
};

class ContactPairsModeTest : public ContactCallbackTest,
                             public ::testing::WithParamInterface<PairModeCase> {};

TEST_P(ContactPairsModeTest, DecidesWhetherPairsWithoutADynamicBodyReport) {
    ProjectSettings settings;
    settings.contactPairsMode = GetParam().mode;
    Start(settings);
    GameObject* mover = Box("Mover", {-3, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    GameObject* wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
    GameObject* moverB = Box("MoverB", {-3, 5, 0}, {1, 1, 1}, BodyKind::Kinematic);
    GameObject* gate = Box("Gate", {0, 5, 0}, {1, 1, 1}, BodyKind::Kinematic);
    Log(*mover);
    Log(*moverB);
    for (int i = 0; i < 30; ++i) {
        mover->transform().Translate({0.1f, 0, 0}, Space::World);
        moverB->transform().Translate({0.1f, 0, 0}, Space::World);
        Steps(1);
    }
    EXPECT_EQ(Log(*mover).events.size(), GetParam().kinematicStatic ? 1u : 0u);
    EXPECT_EQ(Log(*moverB).events.size(), GetParam().kinematicKinematic ? 1u : 0u);
    EXPECT_NEAR(wall->transform().GetPosition().x, 0.f, 1e-6f);
    EXPECT_NEAR(gate->transform().GetPosition().x, 0.f, 1e-6f) << "reported, never pushed";
}

std::string PairModeCaseName(const ::testing::TestParamInfo<PairModeCase>& info) {
    static const char* const kNames[] = {"Default", "KinematicKinematic", "KinematicStatic", "All"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ContactPairsModeTest,
    ::testing::Values(PairModeCase{ContactPairsMode::DefaultContactPairs, false, false},
                      PairModeCase{ContactPairsMode::EnableKinematicKinematicPairs, false, true},
                      PairModeCase{ContactPairsMode::EnableKinematicStaticPairs, true, false},
                      PairModeCase{ContactPairsMode::EnableAllContactPairs, true, true}),
    PairModeCaseName);

TEST_F(ContactCallbackTest, ATriggerOnAChildOfARunnerIsPartOfTheRunnersBody) {
    GameObject* runner = Box("Runner", {-4, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    GameObject* sensor = Object("Sensor", {-2.5f, 0, 0}, &runner->transform());
    sensor->AddComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* obstacle = Box("Obstacle", {0, 0, 0}, {1, 1, 1});
    Log(*runner);
    Log(*sensor);
    Log(*obstacle);
    Steps(1);
    EXPECT_TRUE(Log(*runner).events.empty()) << "the sensor never pairs with its own body";

    // The sensor's front face (-2) meets the obstacle (-0.5) after 1.5 units, the runner's (-3.5)
    // would after 3: a sweep of 2 brings only the sensor in.
    Sweep(*runner, 0.05f, 40);
    EXPECT_EQ(Log(*sensor).events, (Events{"enter:Obstacle"}));
    EXPECT_EQ(Log(*runner).events, (Events{"enter:Obstacle"}))
        << "the body's object hears its child's trigger";
    EXPECT_EQ(Log(*obstacle).events, (Events{"enter:Sensor"}));
}

TEST_F(ContactCallbackTest, ALayerChangeTakesEffectAtTheNextStep) {
    ProjectSettings settings;
    settings.SetLayerCollision(0, 12, false);
    Start(settings);
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.5f);
    Steps(30);
    ASSERT_NEAR(ball->transform().GetPosition().y, 1.f, 0.02f);

    ball->SetLayer(12);
    Steps(30);
    EXPECT_LT(ball->transform().GetPosition().y, -0.5f) << "falls through once the layers no longer meet";
}

} // namespace
