// The static Physics entry points and the physics components in an engine that runs no
// PhysicsWorld: queries find nothing, settings fall back to the project's, and each component says
// what it goes without.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

#include <array>

using namespace engine;

namespace {

// Starts an engine from project settings without adding a PhysicsWorld, then checks how the rest
// of the physics API behaves. The static queries have to report no hit, and gravity and the
// trigger setting have to read back what SetUp put into the configuration. Components are added
// and run for a few frames, and the shared log is then counted to see that each one reported the
// missing world once.
class PhysicsWithoutWorldTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineConfig config;
        // Differs from the 9.81 that other tests expect by default, so reading -3 back shows that
        // the value came from these settings.
        config.settings.gravity = Vector3(0.f, -3.f, 0.f);
        config.settings.queriesHitTriggers = false;
        CreateEngine(std::move(config));
    }
};

TEST_F(PhysicsWithoutWorldTest, QueriesFindNothingAndSettingsComeFromTheProject) {
    GameObject* crate = GameObject::Create("Crate");
    crate->AddComponent<BoxCollider>();

    std::array<RaycastHit, 4> hits{};
    RaycastHit hit;
    // Three rounds of three queries make nine chances to log; one message per query would break
    // the limit of one below.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, hits, 10.f, LayerMask::Everything()), 0);
        EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.f, LayerMask::Everything()));
        EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.f, LayerMask::Everything()));
    }
    // An upper bound, so a count of zero passes as well; only repetition fails.
    EXPECT_LE(m_log.Count(LogLevel::Error, "Physics: no PhysicsWorld is running"), 1)
        << "the missing world is reported once, not on every query";

    EXPECT_EQ(Physics::Gravity(), Vector3(0.f, -3.f, 0.f));
    EXPECT_FALSE(Physics::QueriesHitTriggers());
    Physics::SetGravity(Vector3(0.f, -20.f, 0.f));
    EXPECT_EQ(Physics::Gravity(), Vector3(0.f, -3.f, 0.f)) << "nothing to set without a world";
}

TEST_F(PhysicsWithoutWorldTest, EachComponentSaysWhatItGoesWithout) {
    GameObject* rope = GameObject::Create("Rope");
    rope->GetTransform().SetPosition(Vector3(0.f, 4.f, 0.f));
    rope->AddComponent<Rigidbody>();
    rope->AddComponent<BoxCollider>();
    rope->AddComponent<SpringJoint>();
    // Two frames, so a message repeated on every frame would be counted twice and fail the
    // equality below.
    Frames(2);

    const char* const kExpected[] = {
        "Rigidbody on 'Rope' is not simulated: no PhysicsWorld is running (add one with Engine::AddSystem)",
        "BoxCollider on 'Rope' does not collide: no PhysicsWorld is running (add one with Engine::AddSystem)",
        "SpringJoint on 'Rope' holds nothing: no PhysicsWorld is running (add one with Engine::AddSystem)",
    };
    for (const char* message : kExpected) {
        SCOPED_TRACE(message);
        EXPECT_EQ(m_log.Count(LogLevel::Error, message), 1);
    }
    // Compared exactly, because without a simulation nothing should write the transform, not even
    // by a rounding error.
    EXPECT_EQ(rope->GetTransform().Position(), Vector3(0.f, 4.f, 0.f)) << "nothing falls";
    EXPECT_FALSE(rope->GetComponent<SpringJoint>()->IsConnected());
}

} // namespace
