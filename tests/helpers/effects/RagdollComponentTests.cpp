// The ragdoll component on real physics: a small kinematic character (hips and head with bodies,
// an inactive limb that does not count) on a floor, switched to ragdoll and reset fixed step by
// fixed step.
#include "EngineFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "helpers/effects/RagdollComponent.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>
#include <string>

namespace {

using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;
using helpers::RagdollComponent;

constexpr int kRagdollLayer = 11;
// SetUp switches this layer off against every layer, so a limb parked here touches nothing, while
// a limb on the other layer keeps the collisions the settings give it.
constexpr int kNoCollisionLayer = 12;
constexpr double kStep = 0.02; ///< one fixed step per frame
constexpr float kGravity = 9.81f;

// SetUp gives each test a fresh engine with a physics world and a floor, but no character. A test
// calls BuildCharacter first, since the member pointers are null until then.
class RagdollTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        engine::EngineConfig config;
        config.settings.layers[kRagdollLayer] = "Ragdoll";
        config.settings.layers[kNoCollisionLayer] = "NoCollision";
        // The loop also reaches the layer itself, so two limbs that both sit on it do not collide
        // with each other either.
        for (int layer = 0; layer < engine::ProjectSettings::kLayerCount; ++layer) {
            config.settings.SetLayerCollision(kNoCollisionLayer, layer, false);
        }
        // The config is moved into the engine, so layer names and collision pairs have to be
        // complete before this call.
        CreateEngine(std::move(config));
        Engine().AddSystem(std::make_unique<engine::PhysicsWorld>());

        engine::GameObject* floor = engine::GameObject::Create("Floor");
        // The box is 1 high and centred at -0.5, which puts its top at y = 0. It has a collider
        // but no Rigidbody, so it counts as a collider of the world and not as a body.
        floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40.f, 1.f, 40.f});
    }

    void Steps(int count) { Frames(count, kStep); }

    // The body starts kinematic, as an animated limb must be. The layer is not touched here, so it
    // stays at 0 until the ragdoll changes it.
    static Rigidbody* Limb(engine::GameObject& go, float mass) {
        auto* body = go.AddComponent<Rigidbody>();
        body->SetMass(mass);
        body->SetIsKinematic(true);
        return body;
    }

    /// Character root (animator + ragdoll) with hips (2 kg box), head (1 kg sphere) and an inactive arm.
    void BuildCharacter(bool withLimbs = true) {
        m_root = engine::GameObject::Create("Character");
        m_root->GetTransform().SetPosition({0.f, 0.f, 0.f});
        m_animator = m_root->AddComponent<engine::Animator>();
        if (withLimbs) {
            engine::GameObject* hips = engine::GameObject::Create("Hips", &m_root->GetTransform());
            // Positions in this helper are world positions: the head below is a child of the hips,
            // yet is placed at 1.6 and later expected at 1.6.
            hips->GetTransform().SetPosition({0.f, 1.f, 0.f});
            hips->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 0.3f});
            m_hips = Limb(*hips, 2.f);

            engine::GameObject* head = engine::GameObject::Create("Head", &hips->GetTransform());
            head->GetTransform().SetPosition({0.f, 1.6f, 0.f});
            // A start rotation other than identity shows that a reset brings back the recorded
            // pose and does not merely clear the rotation.
            head->GetTransform().SetRotation(engine::Quat::Euler(0.f, 30.f, 0.f));
            head->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
            m_head = Limb(*head, 1.f);

            engine::GameObject* arm = engine::GameObject::Create("Arm", &hips->GetTransform());
            arm->GetTransform().SetPosition({0.5f, 1.2f, 0.f});
            arm->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.1f, 0.1f});
            Limb(*arm, 0.5f);
            // The arm has a body and a collider like the other limbs and differs only in being
            // inactive. It must be so before the step below, in which the limbs are recorded.
            arm->SetActive(false);
        }
        // Added after the limbs, so the whole hierarchy stands when the component looks for
        // bodies.
        m_ragdoll = m_root->AddComponent<RagdollComponent>();
        Steps(1); // Start records the limbs and their start pose
    }

    static float AngleDegrees(const Quaternion& a, const Quaternion& b) {
        // q and -q are the same rotation, hence the absolute value. Rounding can lift the dot
        // product just above 1, where acos gives NaN, hence the cap. For a 30 degree turn against
        // identity the dot is cos 15° = 0.966, acos gives 15° and doubling gives 30.
        const float d = std::min(1.f, std::abs(glm::dot(a, b)));
        return glm::degrees(2.f * std::acos(d));
    }

    // Needs a character built with limbs, because both body pointers are dereferenced. The layer
    // check fits only after a reset: a newly built character still has its limbs on layer 0.
    void ExpectAnimatedAtStart(const std::string& when) {
        SCOPED_TRACE(when);
        for (Rigidbody* body : {m_hips, m_head}) {
            SCOPED_TRACE(body->GetGameObject().Name());
            EXPECT_TRUE(body->IsKinematic());
            EXPECT_EQ(body->GetGameObject().Layer(), kNoCollisionLayer);
            EXPECT_LT(glm::length(body->Velocity()), 1e-4f);
            EXPECT_LT(glm::length(body->AngularVelocity()), 1e-3f);
        }
        EXPECT_LT(glm::length(m_hips->Position() - Vector3(0.f, 1.f, 0.f)), 1e-4f);
        EXPECT_LT(glm::length(m_head->Position() - Vector3(0.f, 1.6f, 0.f)), 1e-4f);
        EXPECT_LT(AngleDegrees(m_hips->Rotation(), engine::Quat::Identity()), 0.05f);
        EXPECT_LT(AngleDegrees(m_head->Rotation(), engine::Quat::Euler(0.f, 30.f, 0.f)), 0.05f);
        EXPECT_TRUE(m_animator->Enabled());
        EXPECT_FALSE(m_ragdoll->IsResetting());
        EXPECT_FALSE(m_ragdoll->IsRagdollActive());
    }

    // Plain pointers to objects the engine created; the fixture does not delete them. m_hips and
    // m_head stay null for a character without limbs.
    engine::GameObject* m_root = nullptr;
    engine::Animator* m_animator = nullptr;
    RagdollComponent* m_ragdoll = nullptr;
    Rigidbody* m_hips = nullptr;
    Rigidbody* m_head = nullptr;
};

TEST_F(RagdollTest, LimbsAreTheBodiesOfTheActiveHierarchy) {
    BuildCharacter();
    // Two and not three, as the inactive arm is left out. The order is parent before child.
    ASSERT_EQ(m_ragdoll->Rigidbodies().size(), 2u);
    EXPECT_EQ(m_ragdoll->Rigidbodies()[0].Get(), m_hips);
    EXPECT_EQ(m_ragdoll->Rigidbodies()[1].Get(), m_head);
    EXPECT_FALSE(m_ragdoll->IsRagdollActive());
}

TEST_F(RagdollTest, AnimatedLimbsAreOutOfThePhysicsWorldAndJoinItWhereTheyAreWhenTheRagdollStarts) {
    BuildCharacter();
    auto* world = engine::Engine::RunningSystem<engine::PhysicsWorld>();
    ASSERT_NE(world, nullptr);
    // Counts by hand: in the world there are two bodies and three colliders (hips, head, floor),
    // otherwise no body and the floor's collider alone.
    auto expectInWorld = [&](bool inWorld, const std::string& when) {
        SCOPED_TRACE(when);
        for (Rigidbody* body : {m_hips, m_head}) {
            SCOPED_TRACE(body->GetGameObject().Name());
            EXPECT_EQ(body->IsInWorld(), inWorld);
            EXPECT_EQ(body->GetGameObject().GetComponent<engine::Collider>()->IsInWorld(), inWorld);
        }
        EXPECT_EQ(world->BodyCount(), inWorld ? 2 : 0);
        EXPECT_EQ(world->ColliderCount(), inWorld ? 3 : 1) << "the floor stays";
    };
    expectInWorld(false, "animated");

    // The animation moved the limbs; they fall from there.
    m_hips->GetTransform().SetPosition({0.3f, 1.2f, 0.f});
    m_head->GetTransform().SetRotation(engine::Quat::Euler(20.f, 0.f, 0.f));
    // Read after both changes: the head is a child of the hips and has moved along with them, so
    // the recorded start pose would be the wrong reference.
    const Vector3 headStart = m_head->Position();
    ASSERT_TRUE(m_ragdoll->StartRagdoll({0.f, 0.f, 0.f}));
    Steps(1);
    expectInWorld(true, "ragdoll");
    // One step of gravity from rest moves a body by g dt² at most.
    const float fall = 1.5f * kGravity * static_cast<float>(kStep * kStep);
    EXPECT_LT(glm::length(m_hips->Position() - Vector3(0.3f, 1.2f, 0.f)), fall);
    EXPECT_LT(glm::length(m_head->Position() - headStart), fall);
    EXPECT_LT(AngleDegrees(m_head->Rotation(), engine::Quat::Euler(20.f, 0.f, 0.f)), 0.05f);
    for (Rigidbody* body : {m_hips, m_head}) {
        // One step of gravity gives -9.81 × 0.02 = -0.196, so the bound of -0.1 proves the body
        // was really simulated.
        EXPECT_LT(body->Velocity().y, -0.1f) << body->GetGameObject().Name();
    }

    m_ragdoll->ResetRagdoll();
    Steps(2);
    ExpectAnimatedAtStart("after the reset");
    expectInWorld(false, "after the reset");
    ASSERT_TRUE(m_ragdoll->StartRagdoll({0.f, 0.f, 0.f}));
    Steps(1);
    expectInWorld(true, "second ragdoll");
}

TEST_F(RagdollTest, StartIsAppliedInTheNextPhysicsStepWithOneImpulseForEveryLimb) {
    BuildCharacter();
    // Added to the force of the request: {4, 6, 0} becomes the impulse {4, 6, 2} expected below.
    m_ragdoll->m_extraForce = {0.f, 0.f, 2.f};
    EXPECT_TRUE(m_ragdoll->StartRagdoll({100.f, 0.f, 0.f}));
    // The second request replaces the first force.
    EXPECT_TRUE(m_ragdoll->StartRagdoll({4.f, 6.f, 0.f}));
    // A request only waits here. Limbs, layers and animator stay as they are until the next
    // physics step.
    EXPECT_TRUE(m_ragdoll->IsRagdollPending());
    EXPECT_TRUE(m_hips->IsKinematic());
    EXPECT_FALSE(m_ragdoll->IsRagdollActive());

    Steps(1);
    EXPECT_FALSE(m_ragdoll->IsRagdollPending());
    EXPECT_TRUE(m_ragdoll->IsRagdollActive());
    EXPECT_FALSE(m_animator->Enabled());
    const Vector3 impulse{4.f, 6.f, 2.f};
    const Vector3 gravityStep{0.f, -kGravity * static_cast<float>(kStep), 0.f};
    for (Rigidbody* body : {m_hips, m_head}) {
        SCOPED_TRACE(body->GetGameObject().Name());
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_EQ(body->GetGameObject().Layer(), kRagdollLayer);
        // The same impulse on each limb: the lighter one flies faster.
        const Vector3 expected = impulse / body->Mass() + gravityStep;
        EXPECT_LT(glm::length(body->Velocity() - expected), 0.02f)
            << body->Velocity().x << " " << body->Velocity().y << " " << body->Velocity().z;
    }

    // Once the ragdoll is active a start is refused, and nothing stays queued to fire later.
    EXPECT_FALSE(m_ragdoll->StartRagdoll({1.f, 0.f, 0.f}));
    EXPECT_FALSE(m_ragdoll->IsRagdollPending());
}

TEST_F(RagdollTest, AFlungLimbIsBackAtItsStartPoseAtRestTwoPhysicsStepsAfterReset) {
    BuildCharacter();
    ASSERT_TRUE(m_ragdoll->StartRagdoll({0.f, 8.f, 10.f}));
    Steps(1);
    // Spin is added after the launch so that the reset has rotation and angular velocity to undo
    // as well as position.
    m_head->SetAngularVelocity({0.f, 0.f, 360.f});
    m_hips->SetAngularVelocity({360.f, 0.f, 0.f});
    Steps(30);
    // Guards the test itself: had the limbs not travelled and turned, the checks after the reset
    // would prove nothing.
    ASSERT_GT(glm::length(m_head->Position() - Vector3(0.f, 1.6f, 0.f)), 2.f);
    ASSERT_GT(AngleDegrees(m_hips->Rotation(), engine::Quat::Identity()), 5.f);

    m_ragdoll->ResetRagdoll();
    // The first step runs at once: kinematic, out of collisions, start rotation, not yet moved.
    EXPECT_TRUE(m_ragdoll->IsResetting());
    EXPECT_FALSE(m_ragdoll->IsRagdollActive());
    for (Rigidbody* body : {m_hips, m_head}) {
        EXPECT_TRUE(body->IsKinematic());
        EXPECT_EQ(body->GetGameObject().Layer(), kNoCollisionLayer);
    }
    EXPECT_LT(AngleDegrees(m_hips->Rotation(), engine::Quat::Identity()), 0.05f);
    EXPECT_GT(glm::length(m_head->Position() - Vector3(0.f, 1.6f, 0.f)), 2.f);
    EXPECT_FALSE(m_animator->Enabled());

    Steps(1);
    EXPECT_TRUE(m_ragdoll->IsResetting());
    // Position follows one step after rotation. The animator stays off until the reset has ended,
    // so it cannot move the limbs in between.
    EXPECT_LT(glm::length(m_head->Position() - Vector3(0.f, 1.6f, 0.f)), 1e-4f);
    EXPECT_FALSE(m_animator->Enabled());
    // A reset during the reset is ignored: the running one still ends on time.
    m_ragdoll->ResetRagdoll();

    Steps(1);
    ExpectAnimatedAtStart("two steps after the reset");
    // The reset limbs stay put as kinematic bodies.
    Steps(10);
    ExpectAnimatedAtStart("ten steps later");
}

TEST_F(RagdollTest, AStartDuringAResetIsAppliedInTheFirstStepAfterIt) {
    BuildCharacter();
    ASSERT_TRUE(m_ragdoll->StartRagdoll({0.f, 0.f, 5.f}));
    Steps(5);
    m_ragdoll->ResetRagdoll();
    // Accepted although a reset is running: the request is held until the reset is over, so it
    // neither cuts the reset short nor gets lost.
    EXPECT_TRUE(m_ragdoll->StartRagdoll({0.f, 3.f, 0.f}));

    Steps(2);
    ExpectAnimatedAtStart("reset done, start still pending");
    EXPECT_TRUE(m_ragdoll->IsRagdollPending());

    Steps(1);
    EXPECT_TRUE(m_ragdoll->IsRagdollActive());
    EXPECT_FALSE(m_animator->Enabled());
    EXPECT_FALSE(m_head->IsKinematic());
    // The head weighs 1 kg, so the impulse gives 3 m/s, less 0.196 for one step of gravity: about
    // 2.8.
    EXPECT_GT(m_head->Velocity().y, 2.5f);
}

TEST_F(RagdollTest, DisablingDuringAResetStopsItAndALaterResetRunsAgain) {
    BuildCharacter();
    ASSERT_TRUE(m_ragdoll->StartRagdoll({0.f, 0.f, 5.f}));
    Steps(10);
    m_ragdoll->ResetRagdoll();
    m_ragdoll->SetEnabled(false);
    // One step more than a full reset takes, so a reset that kept running would have brought the
    // hips home by now.
    Steps(3);
    EXPECT_FALSE(m_ragdoll->IsResetting());
    // The impulse of 5 on 2 kg gives 2.5 m/s, or 0.5 along z in ten steps. With the fall of about
    // 0.2 the distance is roughly 0.54, just over the bound.
    EXPECT_GT(glm::length(m_hips->Position() - Vector3(0.f, 1.f, 0.f)),
              0.5f); // stopped before moving back

    m_ragdoll->SetEnabled(true);
    // The limbs are already kinematic from the interrupted reset. A new one must still run both
    // steps and not take them for being done.
    m_ragdoll->ResetRagdoll();
    Steps(2);
    ExpectAnimatedAtStart("after the second reset");
}

TEST_F(RagdollTest, ACharacterWithoutBodiesAcceptsStartsAndOnlyStopsItsAnimation) {
    BuildCharacter(/*withLimbs=*/false);
    EXPECT_TRUE(m_ragdoll->Rigidbodies().empty());
    EXPECT_TRUE(m_ragdoll->StartRagdoll({1.f, 0.f, 0.f}));
    EXPECT_TRUE(m_animator->Enabled());
    Steps(1);
    EXPECT_FALSE(m_animator->Enabled());
    EXPECT_FALSE(m_ragdoll->IsRagdollActive());
    // With no limbs the ragdoll never becomes active, so a further start is accepted where a
    // character with limbs would refuse it.
    EXPECT_TRUE(m_ragdoll->StartRagdoll({1.f, 0.f, 0.f}));

    m_ragdoll->ResetRagdoll();
    Steps(2);
    EXPECT_TRUE(m_animator->Enabled());
    EXPECT_FALSE(m_ragdoll->IsResetting());
}

TEST_F(RagdollTest, AnUnknownLayerNameIsReportedAndTheLimbsKeepTheirLayer) {
    BuildCharacter();
    // Set after the component has started, so the name has to be looked up when the ragdoll is
    // applied, not once at start.
    m_ragdoll->m_layerRagdoll = "NoSuchLayer";
    EXPECT_TRUE(m_ragdoll->StartRagdoll({0.f, 1.f, 0.f}));
    Steps(1);
    EXPECT_EQ(m_hips->GetGameObject().Layer(), 0);
    EXPECT_FALSE(m_hips->IsKinematic());
    // The limbs do turn dynamic, yet the ragdoll does not report itself active: being dynamic
    // alone is not enough for that.
    EXPECT_FALSE(m_ragdoll->IsRagdollActive());
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "unknown physics layer 'NoSuchLayer'"));
}

} // namespace
