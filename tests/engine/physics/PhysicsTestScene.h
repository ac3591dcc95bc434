// A headless engine with a PhysicsWorld, builders for boxes, spheres and bodies, and a component
// that records the trigger and collision hooks it receives.
#pragma once

#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <memory>
#include <string>
#include <vector>

namespace physics_test {

/// Records "enter:Other", "exit:Other" and "collide:Other" in the order the hooks arrive.
class ContactLog : public engine::Behaviour {
    ENGINE_COMPONENT(ContactLog, engine::Behaviour)
public:
    std::vector<std::string> events;
    std::vector<engine::Collision> collisions;

    void OnTriggerEnter(engine::Collider& other) override {
        events.push_back("enter:" + other.GetGameObject().Name());
    }
    void OnTriggerExit(engine::Collider& other) override {
        events.push_back("exit:" + other.GetGameObject().Name());
    }
    void OnCollisionEnter(const engine::Collision& collision) override {
        events.push_back("collide:" + collision.gameObject->Name());
        collisions.push_back(collision);
    }
};

// AddBody turns this into components: Static gets no Rigidbody at all, Kinematic and Dynamic get
// one that differs only in its kinematic flag.
enum class BodyKind { Static, Kinematic, Dynamic };

// Base fixture for tests that need a running world. SetUp starts the engine, the static builders
// create objects in it, and Steps moves time on.
class PhysicsScene : public testing_support::EngineFixture {
protected:
    static constexpr double kStep = 0.02; ///< one fixed step per frame

    // A derived fixture that overrides SetUp has to call this one first, since m_world stays null
    // and no engine is created here until Start has run.
    void SetUp() override { Start(engine::ProjectSettings{}); }

    /// Restarts the engine with these settings and a fresh PhysicsWorld.
    void Start(engine::ProjectSettings settings) {
        engine::EngineConfig config;
        config.settings = std::move(settings);
        CreateEngine(std::move(config));
        // The engine takes ownership through the unique_ptr; m_world only observes. Start
        // refreshes it on each call, but a test that calls CreateEngine directly does not pass
        // through here and must not use m_world afterwards.
        m_world = &Engine().AddSystem(std::make_unique<engine::PhysicsWorld>());
    }

    // With frames of 0.02 s, Steps(50) is one second. A test that sets a fixed timestep of 0.01
    // gets two physics steps from each of these frames.
    void Steps(int count) { Frames(count, kStep); }

    static engine::GameObject* Object(const std::string& name, const engine::Vector3& position,
                                      engine::Transform* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        // Set after parenting and in world space, so a child lands at the given position wherever
        // its parent stands.
        go->GetTransform().SetPosition(position);
        return go;
    }

    // Returns null for Static, and the mass is then ignored; callers may use the result unchecked
    // only for the other two kinds.
    static engine::Rigidbody* AddBody(engine::GameObject& go, BodyKind kind, float mass = 1.f) {
        if (kind == BodyKind::Static) {
            return nullptr;
        }
        auto* rb = go.AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        rb->SetIsKinematic(kind == BodyKind::Kinematic);
        return rb;
    }

    // The size is the full edge length, not the half extent: a box at y = 9 with height 0.2 has
    // its top face at 9.1.
    static engine::GameObject* Box(const std::string& name, const engine::Vector3& position,
                                   const engine::Vector3& size, BodyKind kind = BodyKind::Static,
                                   bool trigger = false, int layer = 0) {
        engine::GameObject* go = Object(name, position);
        go->SetLayer(layer);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        AddBody(*go, kind);
        return go;
    }

    // Dynamic by default, unlike Box, so a sphere made without a kind falls as soon as the world
    // steps.
    static engine::GameObject* Sphere(const std::string& name, const engine::Vector3& position, float radius,
                                      BodyKind kind = BodyKind::Dynamic, int layer = 0) {
        engine::GameObject* go = Object(name, position);
        go->SetLayer(layer);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        AddBody(*go, kind);
        return go;
    }

    // The first call adds the component, so call it before the contact of interest happens; later
    // calls return the same log with its entries kept.
    static ContactLog& Log(engine::GameObject& go) {
        ContactLog* log = go.GetComponent<ContactLog>();
        return log ? *log : *go.AddComponent<ContactLog>();
    }

    engine::PhysicsWorld* m_world = nullptr;
};

} // namespace physics_test
