// PhysicsWorld, the world and its step: Bullet's world made from the project settings, the world's
// settings, and the fixed step in order (bodies, colliders and joints into Bullet, Bullet's step,
// poses back, contact pairs collected and their hooks dispatched). Bodies, colliders and joints
// enter and leave through the components' OnEnable / OnDisable (PhysicsWorldBodies.cpp,
// PhysicsWorldColliders.cpp, PhysicsWorldJoints.cpp); queries are in PhysicsWorldQueries.cpp.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

#include <chrono>

namespace engine {

using namespace detail;

namespace {

/// Seconds a body must stay below its sleeping speeds before it falls asleep (Bullet's default is 2).
/// Resting bodies then stop costing soon after they settle; a falling or tumbling body never stays
/// that slow for so long.
constexpr float kPhysicsSleepDelay = 0.5f;

using Clock = std::chrono::steady_clock;
double MicrosBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

} // namespace

PhysicsWorld* detail::WorldToJoin(const Component& component, const char* withoutWorld) {
    PhysicsWorld* world = Engine::RunningSystem<PhysicsWorld>();
    if (!world) {
        Debug::LogError(std::string(component.GetType().name) + " on '" + component.GetGameObject().Name() +
                        "' " + withoutWorld +
                        ": no PhysicsWorld is running (add one with Engine::AddSystem)");
    }
    return world;
}

void detail::DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // A sleeping body has no velocity (Bullet clears it when the body falls asleep), so its damping
    // and predicted pose change nothing; the solver and the integration skip it too. A body woken
    // during this step is integrated from its pose, not from this prediction.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body->isStaticOrKinematicObject() && body->isActive()) {
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
}

PhysicsWorld::Impl::Impl()
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    triggerAlgorithms.RegisterWith(dispatcher, configuration);
}

PhysicsWorld::Impl::~Impl() = default;

bool PhysicsWorld::Impl::LayersMayHaveChanged() const {
    return GameObject::LayerChangeCount() != layerChangesSeen;
}

void PhysicsWorld::Impl::AddToBullet(btCollisionObject& object, int layer) {
    contactsStale = true;
    world.addCollisionObject(&object, static_cast<int>(1u << layer),
                             static_cast<int>(layerMasks[static_cast<size_t>(layer)]));
}

void PhysicsWorld::Impl::AddToBullet(btRigidBody& body, int layer) {
    contactsStale = true;
    world.addRigidBody(&body, static_cast<int>(1u << layer),
                       static_cast<int>(layerMasks[static_cast<size_t>(layer)]));
}

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
    Impl& w = *m_impl;
    const ProjectSettings& settings = ProjectSettings::Current();
    w.layerMasks = settings.layerCollisionMasks;
    w.gravity = settings.gravity;
    w.queriesHitTriggers = settings.queriesHitTriggers;
    w.filter.masks = &w.layerMasks;
    w.filter.mode = settings.contactPairsMode;
    w.world.getPairCache()->setOverlapFilterCallback(&w.filter);
    w.world.setGravity(ToBt(w.gravity));
    // Bullet keeps this one setting for the whole process; every world of the engine uses the same.
    gDeactivationTime = kPhysicsSleepDelay;
    // Only moving objects need their bounds refreshed each step; moved static ones are updated
    // explicitly.
    w.world.setForceUpdateAllAabbs(false);
    w.bodies.reserve(512);
    w.colliders.reserve(1024);
    w.joints.reserve(128);
    w.carried.reserve(64);
    w.massScratch.reserve(16);
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every component has left already (scene objects die before systems).
    Impl& w = *m_impl;
    while (!w.joints.empty()) {
        RemoveJoint(*w.joints.back()->component);
    }
    w.contacts.Clear();
    while (!w.colliders.empty()) {
        ColliderRecord* r = w.colliders.back();
        DetachHome(*r);
        delete r->shape;
        r->component->m_record = nullptr;
        w.colliders.pop_back();
        delete r;
    }
    while (!w.bodies.empty()) {
        RemoveBody(*w.bodies.back()->component);
    }
    for (btCollisionShape* shape : w.retiredShapes) {
        delete shape;
    }
}

Vector3 PhysicsWorld::Gravity() const {
    return m_impl->gravity;
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    Impl& w = *m_impl;
    w.gravity = gravity;
    w.world.setGravity(ToBt(gravity));
    for (BodyRecord* r : w.bodies) {
        ApplyBodyKind(*r);
    }
}

bool PhysicsWorld::QueriesHitTriggers() const {
    return m_impl->queriesHitTriggers;
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) {
    m_impl->queriesHitTriggers = hit;
}

const PhysicsStepStats& PhysicsWorld::LastStepStats() const {
    return m_impl->stats;
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(m_impl->bodies.size());
}

int PhysicsWorld::ColliderCount() const {
    return static_cast<int>(m_impl->colliders.size());
}

void PhysicsWorld::FixedStep() {
    Impl& w = *m_impl;
    const Clock::time_point start = Clock::now();
    ++w.stepCount;
    SyncBodyPoses();
    SyncColliders();
    SyncBodyStructure();
    ApplyBodyForces();
    SyncJoints();
    FreeRetiredShapes();
    const Clock::time_point synced = Clock::now();

    const float dt = Time::FixedDeltaTime();
    if (dt > 0.f) {
        // One step of exactly dt (no sub-steps, no interpolation): the engine owns the fixed step.
        w.world.stepSimulation(dt, 0, dt);
    }
    const Clock::time_point simulated = Clock::now();

    WriteBack();
    w.contacts.Collect(w.dispatcher, w.filter.mode, w.stepCount, !w.contactsStale);
    w.contactsStale = false;
    const Clock::time_point collected = Clock::now();

    w.contacts.Dispatch();
    const Clock::time_point dispatched = Clock::now();

    w.stats.syncMicros = MicrosBetween(start, synced);
    w.stats.simulateMicros = MicrosBetween(synced, simulated);
    w.stats.writebackMicros = MicrosBetween(simulated, collected);
    w.stats.dispatchMicros = MicrosBetween(collected, dispatched);
    w.stats.bodies = static_cast<int>(w.bodies.size());
    w.stats.colliders = static_cast<int>(w.colliders.size());
    w.stats.touchingPairs = w.contacts.TouchingCount();
    w.stats.events = w.contacts.EventCount();
}

void PhysicsWorld::FlushStructure() {
    if (!m_impl->structureDirty) {
        return;
    }
    SyncColliders();
    SyncBodyStructure();
    FreeRetiredShapes();
}

void PhysicsWorld::FreeRetiredShapes() {
    Impl& w = *m_impl;
    for (btCollisionShape* shape : w.retiredShapes) {
        delete shape;
    }
    w.retiredShapes.clear();
    w.structureDirty = false;
}

} // namespace engine
