// The physics helpers on a headless scene: sorted ray casts through the shared 200-hit buffer,
// rigid-body resets (3D and 2D) and random points in box regions.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "helpers/HelperFunctions.h"

#include <memory>

using namespace engine;
using helpers::HelperFunctions;

namespace {

// Casts rays at stacks of thin boxes, resets moving bodies and draws random points in a turned
// box, then compares the results with values worked out from the geometry. The fixture adds a
// PhysicsWorld to the engine before a test builds its scene, and Slab supplies the ray targets.
// The body test needs frames to pass, so that the motion it resets is real and the rest that
// follows can be seen. The random test replays a seed to pin down the order of the draws.
class HelperPhysicsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // The base SetUp comes first, since the physics system is added to the engine the fixture
        // provides.
        EngineFixture::SetUp();
        Engine().AddSystem(std::make_unique<PhysicsWorld>());
    }

    // A slab is 0.02 thick and centred on y, so a ray from above meets it at y + 0.01. It reaches
    // from -1 to 1 in x and z.
    static GameObject* Slab(const std::string& name, float y, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform().SetPosition({0, y, 0});
        go->SetLayer(layer);
        go->AddComponent<BoxCollider>()->SetSize({2, 0.02f, 2});
        return go;
    }
};

TEST_F(HelperPhysicsTest, RaycastAllSortedOrdersHitsNearestFirstAndClearsTheList) {
    Slab("Three", 7);
    Slab("One", 9);
    Slab("Two", 8, 9);
    std::vector<RaycastHit> results(5); // stale entries from an earlier call
    results.reserve(HelperFunctions::kMaxRayHits);

    // The slabs were created out of order, so creation order cannot pass for sorting. Their tops
    // are at 9.01, 8.01 and 7.01, which gives distances 0.99, 1.99 and 2.99. The mask -1 has each
    // bit set and so lets in layer 9 as well.
    ASSERT_EQ(HelperFunctions::RaycastAllSorted({0, 10, 0}, {0, -1, 0}, 20.f, results, -1), 3);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].collider->GetGameObject().Name(), "One");
    EXPECT_EQ(results[1].collider->GetGameObject().Name(), "Two");
    EXPECT_EQ(results[2].collider->GetGameObject().Name(), "Three");
    EXPECT_LT(results[0].distance, results[1].distance);
    EXPECT_LT(results[1].distance, results[2].distance);

    EXPECT_EQ(HelperFunctions::RaycastAllSorted({0, 10, 0}, {0, -1, 0}, 20.f, results, 1 << 9), 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].collider->GetGameObject().Name(), "Two");

    // At x = 5 the ray passes outside the slabs, and the one hit left from the previous call has
    // to go.
    EXPECT_EQ(HelperFunctions::RaycastAllSorted({5, 10, 0}, {0, -1, 0}, 20.f, results, -1), 0);
    EXPECT_TRUE(results.empty());
}

TEST_F(HelperPhysicsTest, RaycastAllSortedReportsAtMostTheBufferOfTwoHundred) {
    // Five slabs more than the buffer holds. The farthest is hit at 0.99 + 0.1 * 204 = 21.39, well
    // within the ray's 100, so only the buffer limits the count.
    for (int i = 0; i < HelperFunctions::kMaxRayHits + 5; ++i) {
        Slab("Slab", -0.1f * static_cast<float>(i));
    }
    std::vector<RaycastHit> results;
    EXPECT_EQ(HelperFunctions::RaycastAllSorted({0, 1, 0}, {0, -1, 0}, 100.f, results, -1),
              HelperFunctions::kMaxRayHits);
    ASSERT_EQ(results.size(), static_cast<size_t>(HelperFunctions::kMaxRayHits));
    EXPECT_NEAR(results.front().distance, 0.99f, 1e-3f);
    EXPECT_NEAR(results.back().distance, 0.99f + 0.1f * (HelperFunctions::kMaxRayHits - 1), 1e-2f)
        << "the nearest two hundred";
}

TEST_F(HelperPhysicsTest, ResetRigidbodyStopsTheBodyTurnsItAndRestoresItsMassDistribution) {
    GameObject* go = GameObject::Create("Body");
    go->GetTransform().SetPosition({1, 2, 3});
    // The only collider sits on a child 2 units along x, which puts the computed centre of mass
    // away from the body's origin.
    GameObject* part = GameObject::Create("Part", &go->GetTransform());
    part->GetTransform().SetLocalPosition({2, 0, 0});
    part->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    Frames(1, 0.02);
    ASSERT_NEAR(rb->CenterOfMass().x, 2.f, 1e-4f);
    // Overrides for the reset to undo: a centre of mass and an inertia tensor that differ from
    // what the collider gives, plus linear and angular motion.
    rb->SetCenterOfMass({0, 0, 0});
    rb->SetInertiaTensor({5, 5, 5});
    rb->SetVelocity({3, 0, 0});
    rb->SetAngularVelocity({0, 90, 0});
    Frames(5, 0.02);
    // Taken after the body has moved, because the reset must keep the place it has reached, not
    // the one it started from.
    const Vector3 position = go->GetTransform().Position();

    const Quaternion turned = Quat::Euler(0, 45, 0);
    HelperFunctions::ResetRigidbody(*rb, turned);
    EXPECT_EQ(rb->Velocity(), Vector3(0.f));
    EXPECT_EQ(rb->AngularVelocity(), Vector3(0.f));
    EXPECT_NEAR(Quat::Angle(rb->Rotation(), turned), 0.f, 1e-3f);
    EXPECT_NEAR(glm::distance(rb->Position(), position), 0.f, 1e-5f) << "the position is not touched";
    EXPECT_NEAR(glm::distance(rb->CenterOfMass(), Vector3(2, 0, 0)), 0.f, 1e-4f)
        << "from the colliders again";
    EXPECT_NE(rb->InertiaTensor(), Vector3(5.f));

    // More frames would show motion that the zeroed velocities alone do not rule out.
    Frames(5, 0.02);
    EXPECT_NEAR(glm::distance(go->GetTransform().Position(), position), 0.f, 1e-4f) << "at rest";
}

TEST_F(HelperPhysicsTest, ResetRigidbody2DZeroesTheMotionAndSetsTheRotation) {
    // Each field starts at a value other than the one expected, so a field the reset skipped would
    // show.
    helpers::Rigidbody2D body{{3.f, -1.f}, 45.f, 10.f};
    HelperFunctions::ResetRigidbody2D(body, 90.f);
    EXPECT_EQ(body.velocity, Vector2(0.f));
    EXPECT_EQ(body.angularVelocity, 0.f);
    EXPECT_EQ(body.rotation, 90.f);
}

TEST_F(HelperPhysicsTest, RandomPositionsInARegionFillTheColliderWorldBoundsDrawingXThenYThenZ) {
    GameObject* go = GameObject::Create("Region");
    go->GetTransform().SetPosition({10, 0, -4});
    go->GetTransform().SetLocalScale({2, 1, 1});
    go->GetTransform().SetRotation(Quat::Euler(0, 90, 0)); // the scaled x side now runs along z
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({3, 1, 1});
    const Bounds bounds = box->GetBounds();
    // The x side is 3 * 2 = 6 long and lies along z after the turn, so the region spans z from -7
    // to -1.
    ASSERT_NEAR(glm::distance(bounds.Size(), Vector3(1, 1, 6)), 0.f, 1e-4f);

    Vector3 lowest(1e9f);
    Vector3 highest(-1e9f);
    // A draw falls in the last 0.2 of the 6 units with a chance of 1 in 30, so 500 draws miss one
    // end only about 4 times in a hundred million.
    for (int i = 0; i < 500; ++i) {
        const Vector3 p = HelperFunctions::GetRandomPositionInRegion(*box);
        ASSERT_TRUE(bounds.Contains(p)) << p.x << " " << p.y << " " << p.z;
        lowest = glm::min(lowest, p);
        highest = glm::max(highest, p);
    }
    EXPECT_LT(lowest.z, bounds.Min().z + 0.2f) << "spread over the whole region";
    EXPECT_GT(highest.z, bounds.Max().z - 0.2f);

    Random::InitState(7);
    const Vector3 p = HelperFunctions::GetRandomPositionInRegion(*box);
    Random::InitState(7);
    // Separate statements fix the order of the draws. As arguments of one Vector3 call they could
    // be evaluated in any order.
    const float x = Random::Range(bounds.Min().x, bounds.Max().x);
    const float y = Random::Range(bounds.Min().y, bounds.Max().y);
    const float z = Random::Range(bounds.Min().z, bounds.Max().z);
    EXPECT_EQ(p, Vector3(x, y, z));
}

} // namespace
