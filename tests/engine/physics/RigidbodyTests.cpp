// Rigid bodies as timelines: falling and sleeping, force modes, transform sync in hierarchies (a
// moving parent or deck carries a dynamic body), kinematic switching, leaving and re-entering the
// world, mass distribution, convex hulls.
#include "PhysicsTestScene.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Mesh.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;
using namespace physics_test;

namespace {

// Drives single bodies through short timelines and compares their pose, velocity and sleep state
// with hand-computed motion. Tests build objects through the base fixture, change them through the
// Rigidbody or the Transform, advance by whole steps and read both sides back, since each has to
// follow the other. Many checks sit deliberately between a change and the next step, to separate
// what takes effect at once from what the step applies. Some tests restart the engine with other
// settings or with no world before creating their objects.
class RigidbodyTest : public PhysicsScene {};

TEST_F(RigidbodyTest, FallingSphereComesToRestOnGroundAndSleeps) {
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    Rigidbody* ball = Sphere("Ball", {0, 3, 0}, 0.5f)->GetComponent<Rigidbody>();

    Steps(20); // 0.4 s of free fall: 0.5 g t² = 0.78 m
    const float fallen = 3.f - ball->Position().y;
    // The tolerance has to cover stepwise integration: updating velocity before position gives
    // 9.81 * 0.02² * 210 = 0.824 after 20 steps, against 0.785 from the formula.
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.4f * 0.4f, 0.06f) << "falls under gravity";
    EXPECT_NEAR(ball->Velocity().y, -9.81f * 0.4f, 0.05f);
    EXPECT_FALSE(ball->IsSleeping());

    Steps(250);
    EXPECT_NEAR(ball->Position().y, 1.f, 0.02f) << "rests on the ground's top face (0.5) with its radius";
    EXPECT_NEAR(ball->GetTransform().Position().y, ball->Position().y, 1e-5f) << "pose written back";
    EXPECT_LT(glm::length(ball->Velocity()), 0.05f);
    EXPECT_TRUE(ball->IsSleeping());

    // No step in between: waking has to show at once.
    ball->WakeUp();
    EXPECT_FALSE(ball->IsSleeping());
}

TEST_F(RigidbodyTest, ABodyAtRestSleepsSoonAfterSettlingButNoneSleepsInMidAir) {
    Box("Ground", {0, 0, 0}, {20, 1, 20});
    auto* resting = Box("Resting", {0, 1, 0}, {1, 1, 1}, BodyKind::Dynamic)->GetComponent<Rigidbody>();
    // Starts at its resting height of 1, the ground's top at 0.5 plus the radius. Thrown up at 2
    // units per second it rises about 0.2, so it clears the 1.05 used below and lands again within
    // the loop.
    auto* tossed = Sphere("Tossed", {4, 1, 0}, 0.5f)->GetComponent<Rigidbody>();
    tossed->SetVelocity({0, 2.f, 0}); // at the top of its arc after 0.2 s, slower than any sleeping speed
    // A limb held by the program (kinematic) far longer than the sleep delay, then let go in mid-air.
    auto* limb = Box("Limb", {-4, 5, 0}, {0.3f, 1, 0.3f}, BodyKind::Kinematic)->GetComponent<Rigidbody>();

    // Zero stands for not asleep yet. Steps count from 1, so a body that never sleeps keeps the
    // zero and fails the lower bound of 20.
    int restingAsleepAt = 0;
    for (int step = 1; step <= 60; ++step) {
        Steps(1);
        if (!restingAsleepAt && resting->IsSleeping()) {
            restingAsleepAt = step;
        }
        // Above 1.05 the sphere is clear of the ground, so sleeping there is wrong; at its resting
        // height of 1 it may sleep.
        if (tossed->Position().y > 1.05f) {
            EXPECT_FALSE(tossed->IsSleeping()) << "asleep in mid-air at step " << step;
        }
    }
    // Steps 20 to 40 are 0.4 to 0.8 s after the start.
    EXPECT_GE(restingAsleepAt, 20) << "sleeps only after staying at rest for a while";
    EXPECT_LE(restingAsleepAt, 40) << "and not seconds later";
    EXPECT_NEAR(tossed->Position().y, 1.f, 0.02f) << "came down";

    // The limb has been held for 60 steps, 1.2 s, which is longer than the resting box may take to
    // fall asleep. Time spent still as a kinematic body must not count towards sleeping once it is
    // released.
    limb->SetIsKinematic(false);
    Steps(10);
    EXPECT_FALSE(limb->IsSleeping());
    // Ten steps are 0.2 s, so free fall gives about -1.96; a body that hung asleep for part of
    // that time would not reach -1.5.
    EXPECT_LT(limb->Velocity().y, -1.5f) << "falls from where it was released";
    Steps(50);
    // The ground's top at 0.5, plus half the limb's height of 1, plus slack. Falling 4 units takes
    // about 0.9 s, and 1.2 s have passed since the release.
    EXPECT_LT(limb->Position().y, 0.5f + 0.5f + 0.02f) << "and lands on the ground";
}

struct ForceCase {
    ForceMode mode;
    float expectedChange; ///< for a force of 10 on a body of mass 2 over one 0.02 s step
};

class ForceModeTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityAsTheModeSays) {
    GameObject* go = Sphere("Body", {0, 0, 0}, 0.5f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetMass(2.f);
    rb->SetUseGravity(false);
    Steps(1);

    rb->AddForce({10, 0, 0}, GetParam().mode);
    // Compared exactly with zero: the push must wait for the step, so code that reads the velocity
    // right after AddForce still sees the old value.
    EXPECT_EQ(rb->Velocity().x, 0.f) << "applied by the step, not at once";
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, GetParam().expectedChange, 1e-4f);

    // A sleeping body does not drop the change.
    rb->SetVelocity({0, 0, 0});
    // Sleep comes after the velocity reset and before the push, so that the push meets a sleeping
    // body. Starting from zero, the result must again equal the expected change, not the sum of
    // both pushes.
    rb->Sleep();
    rb->AddForce({10, 0, 0}, GetParam().mode);
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, GetParam().expectedChange, 1e-4f);
    EXPECT_FALSE(rb->IsSleeping());
}

// Indexes by position, so the names must stay in the order of the Values list below and match it
// in number.
std::string ForceCaseName(const ::testing::TestParamInfo<ForceCase>& info) {
    static const char* const kNames[] = {"Force", "Acceleration", "Impulse", "VelocityChange"};
    return kNames[info.index];
}

// With force 10, mass 2 and a step of 0.02 s: Force gives 10 / 2 * 0.02 = 0.1, Acceleration leaves
// out the mass for 0.2, Impulse leaves out the time for 5, and VelocityChange leaves out both for
// 10.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 0.1f},
                                           ForceCase{ForceMode::Acceleration, 0.2f},
                                           ForceCase{ForceMode::Impulse, 5.f},
                                           ForceCase{ForceMode::VelocityChange, 10.f}),
                         ForceCaseName);

TEST_F(RigidbodyTest, ADynamicBodyMovedByCodeOrByAnAncestorGoesThereKeepingItsVelocity) {
    GameObject* parent = Object("Parent", {0, 0, 0});
    GameObject* child = Sphere("Child", {0, 2, 0}, 0.5f);
    // The parent is still at the origin without rotation, so the child's local and world positions
    // are both (0, 2, 0).
    child->GetTransform().SetParent(&parent->GetTransform());
    auto* rb = child->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    Steps(2);
    rb->SetVelocity({1, 0, 0});

    // The parent moved by code carries the child with it; the world velocity stays.
    parent->GetTransform().SetPosition({5, 0, 0});
    // The child lies on the parent's y axis, so this turn does not shift it from (5, 2, 0). It
    // would, however, swing a velocity kept in the parent's frame from x onto z, which the
    // velocity check below would catch.
    parent->GetTransform().SetRotation(Quat::Euler(0, 90, 0));
    EXPECT_NEAR(glm::distance(rb->Position(), Vector3(5, 2, 0)), 0.f, 1e-4f) << "where the next step starts";
    Steps(1);
    // One step at 1 unit per second adds 0.02 along world x, starting from the place the parent
    // carried the body to.
    EXPECT_NEAR(glm::distance(child->GetTransform().Position(), Vector3(5 + 0.02f, 2, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(rb->Velocity(), Vector3(1, 0, 0)), 0.f, 1e-5f);

    // Code writing the body's own transform teleports it, velocity kept.
    child->GetTransform().SetPosition({-3, 4, 1});
    Steps(1);
    EXPECT_NEAR(glm::distance(rb->Position(), Vector3(-3 + 0.02f, 4, 1)), 0.f, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-5f);
}

TEST_F(RigidbodyTest, ASleepingBodyIsNotDraggedByADynamicParentTheSimulationMoves) {
    GameObject* parent = Sphere("Falling", {0, 10, 0}, 0.5f);
    GameObject* child = Sphere("Resting", {4, 1, 0}, 0.5f);
    child->GetTransform().SetParent(&parent->GetTransform());
    auto* rb = child->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    Steps(1);
    rb->Sleep();
    // The resting place is kept in world space. The child hangs under the falling parent in the
    // hierarchy, so its local position has to be adjusted for the world position to stay the same.
    const Vector3 rest = child->GetTransform().Position();

    Steps(10); // the parent falls about half a unit
    EXPECT_LT(parent->GetTransform().Position().y, 9.85f);
    EXPECT_NEAR(glm::distance(child->GetTransform().Position(), rest), 0.f, 1e-5f);
    EXPECT_TRUE(rb->IsSleeping()) << "only a move by the program wakes it";
}

TEST_F(RigidbodyTest, ACapsuleOnASlidingKinematicDeckItIsParentedToRidesIt) {
    // A deck swaying sideways as a platform's animation moves it (0.8 units each way over 5 s),
    // carrying an upright capsule that stands on it and is a child of the deck's carrier.
    Box("Ground", {0, -5, 0}, {40, 1, 40});
    GameObject* platform = Object("Platform", {0, 0, 0});
    // The top face is at -0.25 + 0.25 = 0, which is where the capsule of height 1.8 centred at 0.9
    // touches down.
    GameObject* deck = Box("Deck", {0, -0.25f, 0}, {6, 0.5f, 5}, BodyKind::Kinematic);
    deck->GetTransform().SetParent(&platform->GetTransform());
    GameObject* carrier = Object("Carrier", {0, 0.95f, 0}, &deck->GetTransform());
    GameObject* rider = Object("Rider", {1, 0.9f, -1});
    auto* capsule = rider->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    auto* rb = AddBody(*rider, BodyKind::Dynamic);
    // Keeps the capsule from tipping over, so the distances below measure sliding only.
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Steps(25); // settles on the deck
    // Parented only after settling, and the deck-local reference is taken right after, so the
    // later comparison leaves out the settling motion.
    rider->GetTransform().SetParent(&carrier->GetTransform());
    const Vector3 onDeck = deck->GetTransform().InverseTransformPoint(rider->GetTransform().Position());

    float furthest = 0.f;
    float widest = 0.f;
    for (int frame = 1; frame <= 125; ++frame) { // half a swing: 2.5 s
        const float turn = static_cast<float>(frame) * 0.02f / 5.f;
        // The deck is moved before the step, so the step sees the move. The sine runs over a 5 s
        // period: it peaks near frame 62 with the deck at 0.8 and is back at 0 on frame 125.
        deck->GetTransform().SetLocalPosition({0.8f * std::sin(turn * 360.f * Mathf::kDeg2Rad), -0.25f, 0});
        Steps(1);
        const Vector3 now = deck->GetTransform().InverseTransformPoint(rider->GetTransform().Position());
        // Tracks the largest offset over the whole swing, because a rider that slipped out and
        // back would look right at the end.
        furthest = std::max(furthest, glm::distance(now, onDeck));
        widest = std::max(widest, rider->GetTransform().Position().x);
    }
    EXPECT_LT(furthest, 0.02f) << "stays where it stood on the deck";
    // The rider starts at x = 1 and the deck swings out by 0.8.
    EXPECT_NEAR(widest, 1.8f, 0.03f) << "swung out with the deck";
    EXPECT_NEAR(rider->GetTransform().Position().x, 1.f, 0.03f) << "and back";
}

TEST_F(RigidbodyTest, KinematicDynamicSwitchKeepsThePoseAndDynamicAgainStartsFromRest) {
    GameObject* go = Sphere("Body", {0, 10, 0}, 0.5f);
    auto* rb = go->GetComponent<Rigidbody>();
    Steps(20);
    ASSERT_LT(rb->Velocity().y, -3.f);

    rb->SetIsKinematic(true);
    // Taken after the switch and before any step, so a step that still applied the falling speed
    // would show as a shift.
    const Vector3 held = go->GetTransform().Position();
    Steps(10);
    EXPECT_NEAR(glm::distance(go->GetTransform().Position(), held), 0.f, 1e-5f) << "kinematic: no gravity";

    go->GetTransform().SetPosition({2, 8, 0}); // moved by code while kinematic
    Steps(1);
    // The move from x = 0 to 2 within one step of 0.02 s counts as 100 units per second.
    EXPECT_NEAR(rb->Velocity().x, 2.f / 0.02f, 0.5f) << "velocity derived from the move";

    rb->SetIsKinematic(false);
    // The derived 100 units per second must be dropped by the switch itself, with no step in
    // between; otherwise the body would shoot off along x when released.
    EXPECT_EQ(rb->Velocity(), Vector3(0.f));
    EXPECT_NEAR(glm::distance(rb->Position(), Vector3(2, 8, 0)), 0.f, 1e-5f);
    Steps(1);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.02f, 1e-3f) << "falls from rest";
    EXPECT_NEAR(rb->Velocity().x, 0.f, 1e-5f);
}

TEST_F(RigidbodyTest, DeactivatedBodyLeavesTheWorldAndComesBackFromRest) {
    GameObject* go = Box("Crate", {0, 5, 0}, {1, 1, 1}, BodyKind::Dynamic);
    auto* rb = go->GetComponent<Rigidbody>();
    Steps(10);
    EXPECT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30.f));

    go->SetActive(false);
    // The checks down to the ray cast run without a step: deactivating must take the body out of
    // the world, the count and the queries at once.
    EXPECT_FALSE(rb->IsInWorld());
    EXPECT_EQ(m_world->BodyCount(), 0);
    EXPECT_FALSE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30.f));
    const float heldY = go->GetTransform().Position().y;
    Steps(10);
    // Exact equality over ten steps, since nothing may write the pose of a body outside the world.
    EXPECT_EQ(go->GetTransform().Position().y, heldY);

    go->SetActive(true);
    EXPECT_TRUE(rb->IsInWorld());
    // The crate had been falling for 0.2 s before it was deactivated; that speed must not return
    // with it.
    EXPECT_EQ(rb->Velocity(), Vector3(0.f));
    Steps(1);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.02f, 1e-3f);
    EXPECT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30.f));

    Destroy(go);
    // Destruction is checked after one frame, unlike SetActive, whose effect is checked at once.
    // The collider has to leave together with the body.
    Steps(1);
    EXPECT_EQ(m_world->BodyCount(), 0);
    EXPECT_EQ(m_world->ColliderCount(), 0);
}

TEST_F(RigidbodyTest, ABodyNotSimulatedStaysOutOfTheWorldWhileActiveAndJoinsWhereItWasMoved) {
    GameObject* go = Box("Limb", {0, 5, 0}, {1, 1, 1}, BodyKind::Dynamic);
    auto* rb = go->GetComponent<Rigidbody>();
    // Takes the body out while its object stays active. This flag and the object's active state
    // are separate conditions, and the body is in the world only when both hold.
    rb->SetSimulated(false);
    EXPECT_FALSE(rb->IsInWorld());
    EXPECT_EQ(m_world->BodyCount(), 0);
    // An active object toggled by someone else does not bring the body back.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FALSE(rb->IsInWorld());
    // Moved while outside the world: the five steps must leave the pose alone, and on joining the
    // body has to start from here and not from where it left.
    go->GetTransform().SetPosition({3, 8, 0});
    Steps(5);
    EXPECT_EQ(go->GetTransform().Position(), Vector3(3, 8, 0));

    rb->SetSimulated(true);
    EXPECT_TRUE(rb->IsInWorld());
    Steps(1);
    EXPECT_NEAR(go->GetTransform().Position().x, 3.f, 1e-4f);
    EXPECT_LT(go->GetTransform().Position().y, 8.f);

    // Simulated again on an inactive object, it joins only when the object does.
    rb->SetSimulated(false);
    // The flag comes back while the object is inactive, so SetSimulated alone must not join the
    // world; the later SetActive has to.
    go->SetActive(false);
    rb->SetSimulated(true);
    EXPECT_FALSE(rb->IsInWorld());
    go->SetActive(true);
    EXPECT_TRUE(rb->IsInWorld());
}

TEST_F(RigidbodyTest, WithoutAWorldABodyLogsOneErrorAndStaysInert) {
    // Replaces the engine that SetUp made with one that has no PhysicsWorld, so the objects must
    // be created after this line and m_world is not used in this test.
    CreateEngine(EngineConfig{});
    GameObject* go = Object("Lonely", {0, 1, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    go->AddComponent<BoxCollider>();
    // Counted before any frame runs, so each component has to report as soon as it is added.
    EXPECT_EQ(m_log.Count(LogLevel::Error, "Rigidbody on 'Lonely'"), 1);
    EXPECT_EQ(m_log.Count(LogLevel::Error, "BoxCollider on 'Lonely'"), 1);
    // An impulse on a body without a world must neither fail nor move anything, as the position
    // check after five frames shows.
    rb->AddForce({1, 0, 0}, ForceMode::Impulse);
    Frames(5, kStep);
    EXPECT_FALSE(rb->IsInWorld());
    EXPECT_EQ(go->GetTransform().Position(), Vector3(0, 1, 0));
}

TEST_F(RigidbodyTest, CentreOfMassComesFromTheCollidersUntilSet) {
    GameObject* body = Object("Body", {0, 0, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // Without this, drag would slow the spin at the end of the test and the quarter turn would
    // fall short.
    rb->SetAngularDrag(0.f);
    // Two unit boxes on children at x = -1 and x = 3: the centre of mass lies halfway, at x = 1.
    for (float x : {-1.f, 3.f}) {
        GameObject* part = Object("Part", {x, 0, 0}, &body->GetTransform());
        part->AddComponent<BoxCollider>();
    }
    Steps(1);
    // The boxes are equal, so the centre is (-1 + 3) / 2 = 1. The colliders sit on children, so
    // this also shows that they count towards the parent's body.
    EXPECT_NEAR(glm::distance(rb->CenterOfMass(), Vector3(1, 0, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), Vector3(1, 0, 0)), 0.f, 1e-4f);
    EXPECT_EQ(body->GetTransform().Position(), Vector3(0.f)) << "the object stays where it is";

    rb->SetCenterOfMass({0, 0, 0});
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), Vector3(0.f)), 0.f, 1e-4f);
    // Returns to the computed centre without a step; the spin below depends on it being at x = 1
    // again.
    rb->ResetCenterOfMass();
    rb->ResetInertiaTensor();
    EXPECT_NEAR(glm::distance(rb->CenterOfMass(), Vector3(1, 0, 0)), 0.f, 1e-4f);

    // Spinning about the centre of mass: the object's origin circles around x = 1.
    rb->SetAngularVelocity({0, 90, 0});
    EXPECT_NEAR(rb->AngularVelocity().y, 90.f, 1e-3f) << "degrees per second";
    // 50 steps are one second at 90 degrees per second. The origin starts at (-1, 0, 0) from the
    // centre, and a quarter turn about y takes that to (0, 0, 1), hence the position (1, 0, 1).
    Steps(50); // a quarter turn
    EXPECT_NEAR(glm::distance(body->GetTransform().Position(), Vector3(1, 0, 1)), 0.f, 0.05f);
}

TEST_F(RigidbodyTest, ConvexMeshColliderRestsOnItsSurface) {
    auto cube = std::make_shared<Mesh>();
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the sign on x, y and z: i = 5 is binary 101 and gives
        // (0.5, -0.5, 0.5). Eight values give the corners of a unit cube; no triangles are set.
        cube->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    }
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    GameObject* go = Object("Hull", {0, 2, 0});
    AddBody(*go, BodyKind::Dynamic);
    auto* hull = go->AddComponent<MeshCollider>(); // added after its body, mesh given afterwards
    hull->SetMesh(cube);
    Steps(150);
    // The ground's top at 0.5 plus half the cube gives 1. A collision margin added outside the
    // hull would leave the object resting higher.
    EXPECT_NEAR(go->GetTransform().Position().y, 1.f, 0.01f) << "not lifted by the hull's margin";

    auto flat = std::make_shared<Mesh>();
    // All four points have y = 0, so they enclose no volume; the collider has to warn once.
    flat->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    Object("Flat", {0, 5, 0})->AddComponent<MeshCollider>()->SetMesh(flat);
    Steps(1);
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "MeshCollider on 'Flat'"), 1);
}

TEST_F(RigidbodyTest, GravityAndTheFixedStepComeFromTheProjectSettings) {
    ProjectSettings settings;
    settings.gravity = {0, -2, 0};
    settings.fixedTimestep = 0.01f;
    Start(settings);
    auto* rb = Sphere("Body", {0, 0, 0}, 0.5f)->GetComponent<Rigidbody>();
    // After one second at 2 units per second squared the speed is 2, which also shows that the
    // smaller step does not change how much time is simulated.
    Steps(50); // one second of frames, two physics steps each
    EXPECT_NEAR(rb->Velocity().y, -2.f, 1e-3f);
    EXPECT_EQ(Physics::Gravity(), Vector3(0, -2, 0));

    Physics::SetGravity({1, 0, 0});
    // The new gravity has no y part, so the second second adds 1 along x and leaves the -2 gained
    // earlier untouched.
    Steps(50);
    EXPECT_NEAR(rb->Velocity().x, 1.f, 1e-3f);
    EXPECT_NEAR(rb->Velocity().y, -2.f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenRotationKeepsABodyUpright) {
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    GameObject* go = Box("Plank", {0, 2, 0}, {0.2f, 2, 0.2f}, BodyKind::Dynamic);
    // The centre is 1 above the base and the half width is 0.1, while a 10 degree lean shifts it
    // by about 0.17, past the edge it stands on.
    go->GetTransform().SetRotation(Quat::Euler(0, 0, 10)); // tilted: would topple
    go->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Steps(100);
    // Compared with the starting tilt and not with upright: freezing has to keep the rotation the
    // body had, even on landing.
    EXPECT_NEAR(Quat::Angle(go->GetTransform().Rotation(), Quat::Euler(0, 0, 10)), 0.f, 0.1f);
}

} // namespace
