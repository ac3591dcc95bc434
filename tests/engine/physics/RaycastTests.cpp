// Ray casts as timelines: order of hits, layer masks, triggers by setting and by argument, a full
// caller buffer, hits on compound bodies, and colliders moved or added since the last step.
#include "PhysicsTestScene.h"

#include "engine/physics/Physics.h"

#include <array>
#include <string>

using namespace engine;
using namespace physics_test;

namespace {

// Casts rays straight down at small scenes whose hit distances can be worked out by hand. Most
// tests build boxes through the base fixture, call the static Physics queries and compare the
// names, distances and owners of the hits. The hit buffer is shared by the helpers and tests of
// this fixture, and each cast writes into it from the front, so only the first entries, up to the
// returned count, belong to the latest cast. The parameterised fixture derives from this one and
// restarts the engine with its own trigger setting before it builds anything.
class RaycastTest : public PhysicsScene {
protected:
    /// Three thin boxes straight below (0, 10, 0) at ray distances 3, 1 and 2 (created in that order),
    /// the one at distance 2 on layer 9.
    void BuildStack() {
        // The creation order Three, One, Two differs from the order along the ray, so hits
        // returned in creation order would fail the name checks.
        Box("Three", {0, 7, 0}, {2, 0.2f, 2});
        Box("One", {0, 9, 0}, {2, 0.2f, 2});
        Box("Two", {0, 8, 0}, {2, 0.2f, 2}, BodyKind::Static, false, 9);
    }

    // Dereferences the collider of every entry, so pass only those a cast has filled, for example
    // first(count) of the buffer.
    static std::vector<std::string> Names(std::span<const RaycastHit> hits) {
        std::vector<std::string> names;
        for (const RaycastHit& h : hits) {
            names.push_back(h.collider->GetGameObject().Name());
        }
        return names;
    }

    // Eight slots are more than the colliders in any scene here, so this buffer does not cut a
    // result short; the test of a full buffer brings its own.
    std::array<RaycastHit, 8> m_hits{};
};

TEST_F(RaycastTest, RaycastAllReturnsHitsNearestFirstAndRespectsTheMask) {
    BuildStack();
    const int count = Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, m_hits, 20.f, LayerMask::Everything());
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Names(std::span(m_hits).first(3)), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_NEAR(m_hits[0].distance, 0.9f, 1e-4f) << "the top face of the box at distance 1";
    EXPECT_NEAR(m_hits[1].distance, 1.9f, 1e-4f);
    EXPECT_NEAR(m_hits[2].distance, 2.9f, 1e-4f);
    EXPECT_NEAR(glm::distance(m_hits[0].point, Vector3(0, 9.1f, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(m_hits[0].normal.y, 1.f, 1e-4f);
    // A box built as Static has no Rigidbody, so the hit has no body and its transform is the
    // collider's own. On a body the transform is the body's, as the compound test checks.
    EXPECT_EQ(m_hits[0].rigidbody, nullptr);
    EXPECT_EQ(m_hits[0].transform, &m_hits[0].collider->GetTransform());

    // Every bit except bit 9, which drops Two and keeps the other boxes on layer 0.
    const uint32_t withoutLayer9 = ~(1u << 9);
    ASSERT_EQ(Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, m_hits, 20.f, LayerMask(withoutLayer9)), 2);
    EXPECT_EQ(Names(std::span(m_hits).first(2)), (std::vector<std::string>{"One", "Three"}));

    // The top faces lie at 0.9, 1.9 and 2.9, so a limit of 2.5 leaves two.
    EXPECT_EQ(Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, m_hits, 2.5f, LayerMask::Everything()), 2)
        << "maxDistance cuts the farthest box off";
    EXPECT_EQ(Physics::RaycastAll({0, 10, 0}, {0, -5, 0}, m_hits, 20.f, LayerMask::Everything()), 3)
        << "the direction's length does not matter";
    // A direction of length 5 must not scale the result: without normalising, the same hit would
    // come out at 0.9 / 5 = 0.18.
    EXPECT_NEAR(m_hits[0].distance, 0.9f, 1e-4f);

    RaycastHit nearest;
    // One is nearer, but the mask admits layer 9 only, so the cast has to pass through One and
    // report Two.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, nearest, 20.f, LayerMask(1u << 9)));
    EXPECT_EQ(nearest.collider->GetGameObject().Name(), "Two");
}

TEST_F(RaycastTest, AFullBufferKeepsTheNearestHits) {
    BuildStack();
    // Two slots for three hits. Three was created first, so a cast that stopped after the first
    // two boxes it came upon could return it in place of a nearer one.
    std::array<RaycastHit, 2> two{};
    ASSERT_EQ(Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, two, 20.f, LayerMask::Everything()), 2);
    EXPECT_EQ(Names(two), (std::vector<std::string>{"One", "Two"}));
}

// Each call spoils one argument of a cast that would find three boxes: zero direction, zero
// length, empty buffer, empty mask. All must return 0.
TEST_F(RaycastTest, DegenerateRaysHitNothing) {
    BuildStack();
    EXPECT_EQ(Physics::RaycastAll({0, 10, 0}, {0, 0, 0}, m_hits, 20.f, LayerMask::Everything()), 0);
    EXPECT_EQ(Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, m_hits, 0.f, LayerMask::Everything()), 0);
    EXPECT_EQ(
        Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, std::span<RaycastHit>(), 20.f, LayerMask::Everything()),
        0);
    EXPECT_EQ(Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, m_hits, 20.f, LayerMask(0)), 0);
}

// One combination of project setting and call argument, with whether the trigger box should appear
// among the hits.
struct TriggerQueryCase {
    bool projectSetting;
    QueryTriggerInteraction argument;
    bool seesTrigger;
};

class RaycastTriggerTest : public RaycastTest, public ::testing::WithParamInterface<TriggerQueryCase> {};

TEST_P(RaycastTriggerTest, TriggersAreSeenAsTheSettingOrTheArgumentSays) {
    ProjectSettings settings;
    settings.queriesHitTriggers = GetParam().projectSetting;
    // Replaces the engine that SetUp made, so the boxes have to be created after this call.
    Start(settings);
    // Spans y from 4 to 6 and is met at distance 4, before the floor's top face at 9.5. When
    // triggers count, it must therefore be the first of two hits.
    Box("Volume", {0, 5, 0}, {2, 2, 2}, BodyKind::Static, true);
    Box("Floor", {0, 0, 0}, {2, 1, 2});
    const int count = Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, m_hits, 20.f, LayerMask::Everything(),
                                          GetParam().argument);
    // An assertion rather than an expectation: with no hit at all, the next line would read a
    // collider that the cast never filled in.
    ASSERT_EQ(count, GetParam().seesTrigger ? 2 : 1);
    EXPECT_EQ(m_hits[0].collider->GetGameObject().Name(), GetParam().seesTrigger ? "Volume" : "Floor");
}

// Names are looked up by position, so kNames must keep the order of the Values list below and grow
// with it; a fifth case without a name would read past the array.
std::string TriggerQueryCaseName(const ::testing::TestParamInfo<TriggerQueryCase>& info) {
    static const char* const kNames[] = {"GlobalOn", "GlobalOff", "IgnoreOverOn", "CollideOverOff"};
    return kNames[info.index];
}

// UseGlobal has to follow the project setting both ways, while Ignore and Collide are each paired
// with the opposite setting to show that the argument wins.
INSTANTIATE_TEST_SUITE_P(Settings, RaycastTriggerTest,
                         ::testing::Values(TriggerQueryCase{true, QueryTriggerInteraction::UseGlobal, true},
                                           TriggerQueryCase{false, QueryTriggerInteraction::UseGlobal, false},
                                           TriggerQueryCase{true, QueryTriggerInteraction::Ignore, false},
                                           TriggerQueryCase{false, QueryTriggerInteraction::Collide, true}),
                         TriggerQueryCaseName);

TEST_F(RaycastTest, AHitOnACompoundBodyNamesTheChildColliderAndTheBody) {
    GameObject* body = Object("Body", {0, 0, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    body->AddComponent<BoxCollider>(); // at the origin
    GameObject* part = Object("Part", {4, 0, 0}, &body->GetTransform());
    part->AddComponent<SphereCollider>()->SetRadius(0.5f);
    // The parent body stays on layer 0, so the mask 1u << 0 below admits the body's object but not
    // this part.
    part->SetLayer(9);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({4, 10, 0}, {0, -1, 0}, hit, 20.f, LayerMask::Everything()));
    EXPECT_EQ(hit.collider, part->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, &body->GetTransform()) << "the body's transform";
    // The ray starts at y = 10 and the sphere's top is at 0.5, which gives 9.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({4, 10, 0}, {0, -1, 0}, hit, 20.f, LayerMask(1u << 0)))
        << "a child collider is masked by its own object's layer";
    // The same body hit above its own box: the collider differs from the previous hit although the
    // body is the same.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20.f, LayerMask::Everything()));
    EXPECT_EQ(hit.collider, body->GetComponent<Collider>());
}

TEST_F(RaycastTest, QueriesSeeCollidersAddedOrMovedSinceTheLastStep) {
    GameObject* box = Box("Box", {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20.f)) << "added this frame, no step yet";
    Steps(1);
    box->GetTransform().SetPosition({5, 0, 0}); // a static collider moved by code
    // The moved pose is queried after one step, while the new box above was queried before any. At
    // x = 5 the box spans 4.5 to 5.5, so the ray at x = 0 has to miss.
    Steps(1);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20.f));
    EXPECT_TRUE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, 20.f));
}

} // namespace
