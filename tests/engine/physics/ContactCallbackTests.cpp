// Trigger and collision hooks as timelines: which pairs report, how often, to whom, and what a
// collider leaving the world owes both sides.
#include "PhysicsTestScene.h"

#include "engine/core/Lifetime.h"

#include <algorithm>
#include <string>
#include <utility>

using namespace engine;
using namespace physics_test;

namespace {

using Events = std::vector<std::string>;

// Moves bodies through triggers and onto obstacles, then compares the hooks that were heard with
// an expected list of strings. Log keeps a record per object and is called before the steps of
// interest; Journal instead writes into a list owned by the fixture, which keeps the order between
// objects and survives their destruction. Tests that need other project settings call Start before
// they create objects. Derived fixtures add the ways a pair can end, the contact pair modes, and a
// crate already asleep inside a trigger.
class ContactCallbackTest : public PhysicsScene {
protected:
    /// Moves an object along x by dx every frame for the given number of frames.
    void Sweep(GameObject& go, float dx, int frames) {
        // Stepping after each small move lets the world see the positions in between. One big move
        // could jump past a trigger, and no enter would be heard.
        for (int i = 0; i < frames; ++i) {
            go.GetTransform().Translate({dx, 0, 0}, Space::World);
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
        runner->GetTransform().Translate({0.1f, 0, 0}, Space::World);
        wall->GetTransform().Translate({0.1f, -0.05f, 0}, Space::World);
        Steps(1);
        // After 51 moves the runner is at x 0.1. It touches the trigger between x -1.5 and 1.5, so
        // it has been inside for about 16 steps, and a hook repeated per step would show up here.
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
    // The layer name must be in the settings before NameToLayer looks it up for the obstacle.
    Start(settings);
    GameObject* obstacle =
        Box("Spikes", {0, 0, 0}, {4, 1, 4}, BodyKind::Static, false, LayerMask::NameToLayer("Obstacle"));
    GameObject* ball = Sphere("Ball", {0, 3, 0}, 0.5f);
    Log(*obstacle);
    Log(*ball);

    Steps(120); // falls, lands, rests
    // One entry after many steps of resting contact: the hook fires when contact begins, not while
    // it lasts. The assertion also guards the index into collisions below.
    ASSERT_EQ(Log(*ball).events, (Events{"collide:Spikes"}));
    const Collision& hit = Log(*ball).collisions[0];
    EXPECT_EQ(hit.gameObject->Layer(), 8);
    EXPECT_EQ(hit.collider, obstacle->GetComponent<Collider>());
    // The obstacle is a collider without a body, so the ball is given none; the obstacle in turn
    // receives the ball's body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_GE(hit.contactCount, 1);
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.f, 1e-3f) << "from the obstacle towards the ball";
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.5f, 0.05f);
    // The ball's bottom (2.5) falls 2 units onto the obstacle's top face (0.5).
    EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2.f * 9.81f * 2.f), 0.4f) << "the impact speed";

    ASSERT_EQ(Log(*obstacle).events, (Events{"collide:Ball"}));
    const Collision& seen = Log(*obstacle).collisions[0];
    EXPECT_EQ(seen.rigidbody, ball->GetComponent<Rigidbody>());
    // Each side gets the contact from its own point of view: the normal and the relative velocity
    // change sign, so the ball's impact of about +6.3 arrives here as about -6.3.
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
    // To get below -2 the ball must have crossed both the trigger volume (2.5..3.5) and the floor
    // (-0.5..0.5), so the empty records are not due to a ball that never arrived.
    EXPECT_LT(ball->GetTransform().Position().y, -2.f) << "fell through the floor";
    EXPECT_TRUE(Log(*ball).events.empty());
    EXPECT_TRUE(Log(*floor).events.empty());
    EXPECT_TRUE(Log(*volume).events.empty());
}

/// Writes "Object enter:Other" and "Object exit:Other" into a list that outlives its object.
class Journal : public Behaviour {
    ENGINE_COMPONENT(Journal, Behaviour)
public:
    // Borrowed, not owned. It must be set before the first hook runs, because Write uses it
    // without a check.
    Events* out = nullptr;
    void OnTriggerEnter(Collider& other) override { Write("enter:", other); }
    void OnTriggerExit(Collider& other) override { Write("exit:", other); }

private:
    void Write(const char* what, Collider& other) {
        // Names the object that carries the other collider, not the one with its body: a trigger
        // met by the runner's child hears "Sensor". The text is put together during the hook, so
        // nothing refers to an object that is destroyed later.
        out->push_back(GetGameObject().Name() + " " + what + other.GetGameObject().Name());
    }
};

// The values index the name table in LeaveName, so both must keep the same order.
enum class Leave { DestroyObject, DeactivateObject, DisableCollider };

struct LeaveCase {
    Leave way;
    bool triggerLeaves; ///< else the runner does
};

class LeavingTest : public ContactCallbackTest, public ::testing::WithParamInterface<LeaveCase> {
protected:
    // The journals share one list, so the order in which different objects hear a hook can be
    // compared too.
    void Listen(GameObject& go) { go.AddComponent<Journal>()->out = &m_heard; }
    /// What was heard since the last call.
    Events Heard() { return std::exchange(m_heard, {}); }
    // For checks where the order between objects does not matter. It sorts its own copy.
    static Events Sorted(Events events) {
        std::sort(events.begin(), events.end());
        return events;
    }
    Events m_heard;
};

TEST_P(LeavingTest, AColliderLeavingWhileInsideEndsThePairOnBothSidesAtOnce) {
    // The runner's shape is the collider of a child: the body's object hears with it.
    GameObject* trigger = Box("Trigger", {0, 0, 0}, {3, 3, 3}, BodyKind::Static, true);
    GameObject* runner = Object("Runner", {0, 0, 0});
    // The body sits on an object with no collider of its own, so whatever Runner hears must have
    // been passed on from its child.
    AddBody(*runner, BodyKind::Kinematic);
    GameObject* sensor = Object("Sensor", {0, 0, 0}, &runner->GetTransform());
    sensor->AddComponent<BoxCollider>();
    Listen(*trigger);
    Listen(*runner);
    Listen(*sensor);
    Steps(2);
    ASSERT_EQ(Sorted(Heard()),
              (Events{"Runner enter:Trigger", "Sensor enter:Trigger", "Trigger enter:Sensor"}));

    const LeaveCase c = GetParam();
    // For the runner, destroying or deactivating acts on the parent and takes the child along,
    // while disabling acts on the child's collider directly.
    GameObject* leaving = c.triggerLeaves ? trigger : runner;
    Collider* collider =
        c.triggerLeaves ? trigger->GetComponent<Collider>() : sensor->GetComponent<Collider>();
    switch (c.way) {
    case Leave::DestroyObject:
        Destroy(leaving);
        Steps(1); // destroyed at the end of the frame
        break;
    case Leave::DeactivateObject:
        // No step follows here or in the next case, so the exits must be delivered inside the call
        // itself.
        leaving->SetActive(false);
        break;
    case Leave::DisableCollider:
        collider->SetEnabled(false);
        break;
    }
    // Heard at once, the side that stays first, also by the side going away (its leave rules hold).
    const Events runnerSide{"Sensor exit:Trigger", "Runner exit:Trigger"};
    Events expected{"Trigger exit:Sensor"};
    // Puts the side that goes away last. If the trigger leaves, the list reads Sensor, Runner,
    // Trigger; if the runner leaves, it reads Trigger, Sensor, Runner.
    expected.insert(c.triggerLeaves ? expected.begin() : expected.end(), runnerSide.begin(),
                    runnerSide.end());
    EXPECT_EQ(Heard(), expected);
    Steps(3);
    EXPECT_TRUE(Heard().empty()) << "one exit each";

    // A destroyed object cannot come back. For the other two ways both switches are set, though
    // one of them is already on.
    if (c.way != Leave::DestroyObject) {
        leaving->SetActive(true);
        collider->SetEnabled(true);
        Steps(2);
        EXPECT_EQ(Sorted(Heard()),
                  (Events{"Runner enter:Trigger", "Sensor enter:Trigger", "Trigger enter:Sensor"}))
            << "back inside: a new enter";
    }
}

std::string LeaveName(const ::testing::TestParamInfo<LeaveCase>& info) {
    static const char* const kWays[] = {"DestroyObject", "DeactivateObject", "DisableCollider"};
    // Gives names such as TriggerDestroyObject or RunnerDisableCollider.
    return std::string(info.param.triggerLeaves ? "Trigger" : "Runner") + kWays[int(info.param.way)];
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTest,
    ::testing::Values(LeaveCase{Leave::DestroyObject, true}, LeaveCase{Leave::DeactivateObject, true},
                      LeaveCase{Leave::DisableCollider, true}, LeaveCase{Leave::DestroyObject, false},
                      LeaveCase{Leave::DeactivateObject, false}, LeaveCase{Leave::DisableCollider, false}),
    LeaveName);

/// Switches another collider off when its object hears an exit.
class DisablesOnExit : public Behaviour {
    ENGINE_COMPONENT(DisablesOnExit, Behaviour)
public:
    // Must be set before an exit can arrive, as the hook uses it unchecked.
    Collider* target = nullptr;
    void OnTriggerExit(Collider&) override { target->SetEnabled(false); }
};

// Runs once without a parameter although the fixture has one, so it must not call GetParam.
TEST_F(LeavingTest, ASideAnEarlierHookTookOutOfTheWorldStillHearsTheExitOfAPairThatEnded) {
    GameObject* first = Box("First", {0, 0, 0}, {3, 3, 3}, BodyKind::Static, true);
    GameObject* second = Box("Second", {0, 0, 0}, {3, 3, 3}, BodyKind::Static, true);
    GameObject* runner = Box("Runner", {0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    Listen(*second);
    Listen(*runner);
    first->AddComponent<DisablesOnExit>()->target = second->GetComponent<Collider>();
    Steps(2);
    // Drops the enters, so that the final check sees exits alone.
    Heard();

    // Both pairs end in one step; the first pair's exit switches the second trigger off before the
    // second pair's exit is delivered.
    runner->GetTransform().SetPosition({10, 0, 0});
    Steps(1);
    // Shows that the hook really ran; otherwise the second pair would have ended undisturbed.
    // First has no journal, so its own exit is missing from the list below.
    EXPECT_FALSE(second->GetComponent<Collider>()->Enabled());
    EXPECT_EQ(Sorted(Heard()), (Events{"Runner exit:First", "Runner exit:Second", "Second exit:Runner"}));
}

struct PairModeCase {
    ContactPairsMode mode;
    bool kinematicStatic;    ///< a kinematic box hits a static box
    bool kinematicKinematic; ///< a kinematic box hits a kinematic box
};

class ContactPairsModeTest : public ContactCallbackTest,
                             public ::testing::WithParamInterface<PairModeCase> {};

// Two rows, 5 units apart in y, keep the kinematic-static pair and the kinematic-kinematic pair
// from touching each other. A mover starts at -3 and meets its target's face after 2 units, or 20
// moves; the last 10 push it in until it sits on the target, and still at most one event is
// expected.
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
        mover->GetTransform().Translate({0.1f, 0, 0}, Space::World);
        moverB->GetTransform().Translate({0.1f, 0, 0}, Space::World);
        Steps(1);
    }
    EXPECT_EQ(Log(*mover).events.size(), GetParam().kinematicStatic ? 1u : 0u);
    EXPECT_EQ(Log(*moverB).events.size(), GetParam().kinematicKinematic ? 1u : 0u);
    EXPECT_NEAR(wall->GetTransform().Position().x, 0.f, 1e-6f);
    // Movers are driven into their targets, so any push would show up as a shift in x.
    EXPECT_NEAR(gate->GetTransform().Position().x, 0.f, 1e-6f) << "reported, never pushed";
}

std::string PairModeCaseName(const ::testing::TestParamInfo<PairModeCase>& info) {
    static const char* const kNames[] = {"Default", "KinematicKinematic", "KinematicStatic", "All"};
    // Picks the name by the position of the case, so this table must follow the order of the
    // values below.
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
    GameObject* sensor = Object("Sensor", {-2.5f, 0, 0}, &runner->GetTransform());
    // A trigger on a child without a body of its own counts as part of the runner's body. That
    // makes it kinematic, which is why it can pair with a static obstacle.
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
    // Set before any object exists; the ball starts on a layer that still meets the ground, so the
    // rule first matters when its layer changes.
    settings.SetLayerCollision(0, 12, false);
    Start(settings);
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.5f);
    Steps(30);
    ASSERT_NEAR(ball->GetTransform().Position().y, 1.f, 0.02f);

    ball->SetLayer(12);
    Steps(30);
    // Below -0.5 the centre has passed the ground's underside, so the ball is not just sinking in.
    EXPECT_LT(ball->GetTransform().Position().y, -0.5f) << "falls through once the layers no longer meet";
}

TEST_F(ContactCallbackTest, ASolidColliderTurnedIntoATriggerLetsWhatRestsOnItFallThrough) {
    GameObject* ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
    GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.5f);
    Log(*ball);
    Steps(60); // rests, and falls asleep
    ASSERT_NEAR(ball->GetTransform().Position().y, 1.f, 0.02f);

    ground->GetComponent<BoxCollider>()->SetIsTrigger(true);
    ball->GetComponent<Rigidbody>()->WakeUp(); // a sleeping body does not notice what changed under it
    Steps(1);
    // A single step is enough for the pair to change kind: the solid contact was reported on
    // landing, and the same two colliders now report an enter.
    EXPECT_EQ(Log(*ball).events, (Events{"collide:Ground", "enter:Ground"}));
    Steps(30);
    EXPECT_LT(ball->GetTransform().Position().y, 0.f) << "falls through the trigger";
}

/// A box asleep on the ground inside a static trigger: the pairs of two resting sides carry over from
/// step to step without being read again, and must still end or change when something else does.
class RestingPairTest : public ContactCallbackTest {
protected:
    // The base must set up first, since the objects need its scene. If an assertion fails here,
    // GoogleTest skips the test body, so the tests below can count on a sleeping crate and empty
    // records.
    void SetUp() override {
        ContactCallbackTest::SetUp();
        Box("Ground", {0, 0, 0}, {20, 1, 20});
        // Fills y 0.5..2.5 and x and z -1.5..1.5, so the crate lies wholly inside. It also touches
        // the ground, but two static colliders do not pair.
        m_zone = Box("Zone", {0, 1.5f, 0}, {3, 2, 3}, BodyKind::Static, true);
        m_crate = Box("Crate", {0, 1, 0}, {1, 1, 1}, BodyKind::Dynamic);
        Log(*m_zone);
        Log(*m_crate);
        Steps(60);
        ASSERT_TRUE(m_crate->GetComponent<Rigidbody>()->IsSleeping());
        Events heard = Log(*m_crate).events; // in the order of the pairs' keys, which the slots decide
        std::sort(heard.begin(), heard.end());
        ASSERT_EQ(heard, (Events{"collide:Ground", "enter:Zone"}));
        // Clears the events of settling, so a test sees what happens after the crate came to rest.
        Log(*m_crate).events.clear();
        Log(*m_zone).events.clear();
        Steps(5); // the resting pairs are carried now
        ASSERT_TRUE(Log(*m_zone).events.empty());
    }

    GameObject* m_zone = nullptr;
    GameObject* m_crate = nullptr;
};

TEST_F(RestingPairTest, AKinematicBodyMovingWhileRestingPairsCarryOverStillEntersAndLeaves) {
    // Its x range of -1.25..-0.75 leaves a gap of 0.25 to the crate, and its bottom at 0.95 clears
    // the ground. It enters the zone once z drops below 1.75, at move 17, and is out again at move
    // 34.
    GameObject* runner = Box("Runner", {-1, 1.2f, 5}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic);
    Log(*runner);
    for (int i = 0; i < 50; ++i) { // along z through the zone, beside the crate
        runner->GetTransform().Translate({0, 0, -0.2f}, Space::World);
        Steps(1);
    }
    EXPECT_EQ(Log(*runner).events, (Events{"enter:Zone", "exit:Zone"}));
    EXPECT_EQ(Log(*m_zone).events, (Events{"enter:Runner", "exit:Runner"})) << "and nothing of the crate";
    EXPECT_TRUE(Log(*m_crate).events.empty());
    EXPECT_TRUE(m_crate->GetComponent<Rigidbody>()->IsSleeping()) << "never touched";
}

TEST_F(RestingPairTest, ARestingPairWokenByAMovingBodyIsReadAgain) {
    // Reaches from y 0.6 to 1.4, clear of the ground. Its front meets the crate after 2 units and
    // ends at x 2.5, so the crate's centre ends near 3, past the 2 at which it has left the zone.
    GameObject* pusher = Box("Pusher", {-3, 1, 0}, {1, 0.8f, 1}, BodyKind::Kinematic);
    for (int i = 0; i < 50; ++i) { // pushes the crate out of the zone along x
        pusher->GetTransform().Translate({0.1f, 0, 0}, Space::World);
        Steps(1);
    }
    EXPECT_GT(m_crate->GetTransform().Position().x, 2.5f) << "pushed";
    // The list has no second "collide:Ground": waking up does not make an existing contact a new
    // one.
    EXPECT_EQ(Log(*m_crate).events, (Events{"collide:Pusher", "exit:Zone"}));
    const Events& zone = Log(*m_zone).events;
    // Counted rather than compared as a whole, because the pusher passes through the zone too and
    // leaves events of its own there.
    EXPECT_EQ(std::count(zone.begin(), zone.end(), "exit:Crate"), 1);
    EXPECT_EQ(std::count(zone.begin(), zone.end(), "enter:Crate"), 0);
}

TEST_F(RestingPairTest, AColliderDisabledWhileItsPairRestsHearsTheExitOnBothSides) {
    m_zone->GetComponent<BoxCollider>()->SetEnabled(false);
    // Read before any step: disabling must end the carried pair within the call, even though
    // neither side has moved.
    EXPECT_EQ(Log(*m_crate).events, (Events{"exit:Zone"}));
    EXPECT_EQ(Log(*m_zone).events, (Events{"exit:Crate"}));
    Steps(5);
    // The steps after it must not find the ended pair again among the carried ones and report it
    // twice.
    EXPECT_EQ(Log(*m_crate).events.size(), 1u) << "once";
    EXPECT_EQ(Log(*m_zone).events.size(), 1u);
}

TEST_F(RestingPairTest, AStaticTriggerMovedAwayByTheProgramLeavesTheCrateAsleep) {
    // The crate itself does nothing here, so the pair has to end because of the static side's new
    // position. Carrying it over on the grounds that the crate rests would lose the exit.
    m_zone->GetTransform().SetPosition({10, 1.5f, 10});
    Steps(2);
    EXPECT_EQ(Log(*m_crate).events, (Events{"exit:Zone"}));
    EXPECT_EQ(Log(*m_zone).events, (Events{"exit:Crate"}));
    Steps(5);
    EXPECT_EQ(Log(*m_zone).events.size(), 1u) << "once";
}

} // namespace
