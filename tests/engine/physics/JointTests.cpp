// Joints as timelines: a spring rope that is slack inside its band and holds its load at the
// maximum distance, and a ragdoll limb whose ball joint keeps its anchor and its swing limit.
#include "PhysicsTestScene.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/SpringJoint.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using namespace physics_test;

namespace {

class JointTest : public PhysicsScene {
protected:
    /// A 1 kg ball at (0, 0, 0) on a spring to the world point (0, 3, 0).
    SpringJoint* Rope(GameObject*& ball, float maxDistance, float spring, float damper) {
        ball = Sphere("Load", {0, 0, 0}, 0.25f);
        auto* joint = ball->AddComponent<SpringJoint>();
        joint->SetAutoConfigureConnectedAnchor(false);
        joint->SetConnectedAnchor({0, 3, 0});
        joint->SetSpring(spring);
        joint->SetDamper(damper);
        joint->SetMaxDistance(maxDistance);
        return joint;
    }
};

TEST_F(JointTest, SpringIsSlackInsideItsBandAndHoldsTheLoadAtItsMaximumDistance) {
    GameObject* ball = nullptr;
    SpringJoint* joint = Rope(ball, 4.f, 1000.f, 20.f);
    Steps(10); // 0.2 s: still within 4 units of the anchor
    EXPECT_TRUE(joint->IsConnected());
    EXPECT_NEAR(ball->GetTransform().Position().y, -0.5f * 9.81f * 0.2f * 0.2f, 0.03f) << "falls freely";

    Steps(300);
    // Settles m g / k below the maximum distance.
    EXPECT_NEAR(ball->GetTransform().Position().y, 3.f - 4.f - 9.81f / 1000.f, 0.01f);
    EXPECT_LT(glm::length(ball->GetComponent<Rigidbody>()->Velocity()), 0.05f);
}

TEST_F(JointTest, MinimumDistancePushesTheLoadAway) {
    GameObject* ball = nullptr;
    SpringJoint* joint = Rope(ball, 10.f, 500.f, 10.f);
    joint->SetMinDistance(5.f); // the ball starts 3 below the anchor: too close
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto distance = [&] {
        return glm::distance(ball->GetTransform().Position(), Vector3(0, 3, 0));
    };
    Steps(25);
    EXPECT_GT(distance(), 4.f) << "pushed out towards the minimum";
    // Inside the band the spring is slack and the ball coasts; the band's ends turn it back.
    float nearest = distance();
    float farthest = distance();
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        nearest = std::min(nearest, distance());
        farthest = std::max(farthest, distance());
    }
    EXPECT_GT(nearest, 4.8f);
    EXPECT_LT(farthest, 10.3f);
    EXPECT_GT(farthest, 6.f) << "coasts inside the band";
}

TEST_F(JointTest, JointWithoutABodyLogsOnceAndHoldsNothing) {
    GameObject* go = Object("Hook", {0, 0, 0});
    auto* joint = go->AddComponent<SpringJoint>();
    Steps(3);
    EXPECT_FALSE(joint->IsConnected());
    EXPECT_EQ(m_log.Count(LogLevel::Error, "SpringJoint on 'Hook'"), 1);
}

TEST_F(JointTest, ConnectedBodyLeavingTheWorldReleasesTheLoadAndReturningReconnects) {
    GameObject* ceiling = Box("Ceiling", {0, 3, 0}, {1, 0.2f, 1}, BodyKind::Kinematic);
    GameObject* ball = Sphere("Load", {0, 0, 0}, 0.25f);
    auto* joint = ball->AddComponent<SpringJoint>();
    joint->SetConnectedBody(ceiling->GetComponent<Rigidbody>());
    joint->SetSpring(2000.f);
    joint->SetDamper(50.f);
    joint->SetMaxDistance(0.f); // auto-configured anchor: held where it started
    Steps(100);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.f, 0.02f);

    ceiling->SetActive(false);
    Steps(10);
    EXPECT_FALSE(joint->IsConnected());
    EXPECT_LT(ball->GetTransform().Position().y, -0.1f) << "falls once its anchor body is gone";

    ceiling->SetActive(true);
    Steps(1);
    EXPECT_TRUE(joint->IsConnected());
}

TEST_F(JointTest, StiffRopeHoldsAHeavyLoadAndCuttingItLetsTheLoadFall) {
    // A winch rope: the anchor carries the joint, a 100 kg load hangs 1 unit below on a spring
    // sized to stretch 1 cm under the load and a steel rope of that length.
    GameObject* anchor = Box("Anchor", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, BodyKind::Kinematic);
    GameObject* load = Sphere("Load", {0, 4, 0}, 0.25f);
    auto* loadBody = load->GetComponent<Rigidbody>();
    loadBody->SetMass(100.f);
    const float k = (100.f + 1.f * 0.001256637f * 7750.f) * 9.81f / 0.01f;
    auto* rope = anchor->AddComponent<SpringJoint>();
    rope->SetAutoConfigureConnectedAnchor(false);
    rope->SetConnectedAnchor({0, 0, 0}); // the load's centre
    rope->SetConnectedBody(loadBody);
    rope->SetSpring(k);
    rope->SetDamper(0.8f * k);
    rope->SetMaxDistance(1.f);
    Steps(150);
    EXPECT_NEAR(load->GetTransform().Position().y, 4.f - 100.f * 9.81f / k, 2e-3f)
        << "stretched by the load only";
    EXPECT_LT(glm::length(loadBody->Velocity()), 0.01f);
    EXPECT_NEAR(anchor->GetTransform().Position().y, 5.f, 1e-6f) << "the kinematic anchor is not pulled";

    rope->SetConnectedBody(nullptr); // cut: the joint now ties the anchor body to a world point
    Steps(25);
    EXPECT_LT(load->GetTransform().Position().y, 4.f - 0.5f * 9.81f * 0.4f * 0.4f) << "falls freely";
    EXPECT_NEAR(anchor->GetTransform().Position().y, 5.f, 1e-6f);
}

TEST_F(JointTest, CharacterJointKeepsTheLimbOnItsAnchorAndWithinItsSwingLimit) {
    // A limb hanging from the world point (0, 2, 0), kicked sideways hard.
    GameObject* limb = Object("Limb", {0, 1.5f, 0});
    auto* capsule = limb->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.1f);
    capsule->SetHeight(1.f);
    auto* rb = limb->AddComponent<Rigidbody>();
    auto* joint = limb->AddComponent<CharacterJoint>();
    joint->SetAnchor({0, 0.5f, 0});
    joint->SetAxis({0, 1, 0}); // twist along the limb
    joint->SetSwingAxis({1, 0, 0});
    joint->SetSwingLimits(30.f, 30.f);
    Steps(1);
    ASSERT_TRUE(joint->IsConnected());
    rb->SetAngularVelocity({0, 0, 720});

    float widest = 0.f;
    float drift = 0.f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        const Vector3 down = limb->GetTransform().Rotation() * Vector3(0, -1, 0);
        widest = std::max(widest, std::acos(std::clamp(-down.y, -1.f, 1.f)) * Mathf::kRad2Deg);
        drift = std::max(drift,
                         glm::distance(limb->GetTransform().TransformPoint({0, 0.5f, 0}), Vector3(0, 2, 0)));
    }
    EXPECT_GT(widest, 20.f) << "the kick swung it";
    EXPECT_LT(widest, 36.f) << "the swing limit held";
    EXPECT_LT(drift, 0.05f) << "the ball joint held the anchor";
}

} // namespace
