// The physics step around Bullet: bringing bodies, colliders and joints into Bullet before the step,
// writing dynamic poses back after it, turning contact manifolds into touching pairs, and
// dispatching trigger and collision hooks. Bodies and colliders enter and leave through the
// components' OnEnable / OnDisable.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

#include <algorithm>
#include <chrono>

namespace engine {

using namespace detail;

namespace {

/// Contact points closer than this count as touching (Bullet also keeps points a little apart).
constexpr float kTouchDistance = 1e-3f;
/// Rays longer than this lose too much precision in single-precision Bullet.
constexpr float kMaxRayLength = 1e5f;
/// Bullet multiplies the frictions of the two sides: 0.775² gives the usual 0.6 between two colliders.
constexpr float kPhysicsFriction = 0.775f;
/// Below these speeds (world units and radians per second) for two seconds, a body falls asleep.
constexpr float kPhysicsLinearSleepThreshold = 0.1f;
constexpr float kPhysicsAngularSleepThreshold = 0.1f;

using Clock = std::chrono::steady_clock;
double MicrosBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

BodyRecord* OwnerOf(WorldObject* object) {
    if (object->kind == WorldObject::Kind::Body) {
        return static_cast<BodyRecord*>(object);
    }
    return static_cast<ColliderRecord*>(object)->owner;
}

bool IsDynamic(const BodyRecord* body) {
    return body && !body->kinematic;
}

/// Whether contacts between two sides (their bodies, null for static) are resolved or reported.
/// Solid pairs without a dynamic body are never resolved; they only matter when the mode reports them.
bool PairMatters(bool trigger, const BodyRecord* a, const BodyRecord* b, ContactPairsMode mode) {
    if (!a && !b) {
        return false;
    }
    if (trigger || IsDynamic(a) || IsDynamic(b)) {
        return true;
    }
    if (a && b) {
        return mode == ContactPairsMode::EnableKinematicKinematicPairs ||
               mode == ContactPairsMode::EnableAllContactPairs;
    }
    return mode == ContactPairsMode::EnableKinematicStaticPairs ||
           mode == ContactPairsMode::EnableAllContactPairs;
}

uint64_t ChainSignature(const GameObject* object) {
    uint64_t hash = 1469598103934665603ull;
    for (const GameObject* o = object; o; o = o->parent()) {
        hash = (hash ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o))) * 1099511628211ull;
    }
    return hash;
}

int DepthOf(const GameObject* object) {
    int depth = 0;
    for (const GameObject* o = object->parent(); o; o = o->parent()) {
        ++depth;
    }
    return depth;
}

/// The collider behind one side of a contact point or ray hit (a body's compound child by index).
ColliderRecord* ColliderOf(WorldObject* object, int childIndex) {
    if (object->kind == WorldObject::Kind::Collider) {
        return static_cast<ColliderRecord*>(object);
    }
    auto* body = static_cast<BodyRecord*>(object);
    if (childIndex >= 0 && childIndex < static_cast<int>(body->solids.size())) {
        return body->solids[static_cast<size_t>(childIndex)];
    }
    return body->solids.size() == 1 ? body->solids[0] : nullptr;
}

/// Whether every contact of this Bullet object is with one collider (a collider's own object, or a
/// body with a single solid collider).
bool HasOneCollider(const WorldObject* object) {
    return object->kind == WorldObject::Kind::Collider ||
           static_cast<const BodyRecord*>(object)->solids.size() == 1;
}

/// A pair of colliders with contact points in manifold m, its sides ordered by instance slot.
PairRecord CandidatePair(ColliderRecord* c0, ColliderRecord* c1, float distance,
                         const btPersistentManifold* m) {
    const bool swapped = c0->slot > c1->slot;
    PairRecord p;
    p.a = swapped ? c1 : c0;
    p.b = swapped ? c0 : c1;
    p.key = (static_cast<uint64_t>(p.a->slot) << 32) | p.b->slot;
    p.minDistance = distance;
    p.manifold = m;
    p.manifoldSwapped = swapped;
    return p;
}

/// Takes a record out of a world list by moving the last one into its place.
template <class Record> void SwapRemove(std::vector<Record*>& list, const Record& record) {
    const auto index = static_cast<size_t>(record.index);
    list[index] = list.back();
    list[index]->index = record.index;
    list.pop_back();
}

PairRecord* FindPair(std::vector<PairRecord>& pairs, uint64_t key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const PairRecord& p, uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? &*it : nullptr;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    const float kEpsilon = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEpsilon * kEpsilon) {
        return false;
    }
    const btQuaternion qa = a.getRotation();
    const btQuaternion qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.f) < kEpsilon;
}

/// Who hears a hook on one side: the active and enabled components, or, for a leave, every enabled
/// one, so that a side whose object is being deactivated or destroyed still hears that it left.
enum class Hearing : uint8_t { ActiveAndEnabled, Enabled };

/// Calls fn on the components of an object that hear; tolerates components being added or removed
/// by the calls, and the object being destroyed at once.
template <class F> void ForEachListener(GameObject& object, Hearing hearing, F&& fn) {
    const Ref<GameObject> alive(&object);
    const size_t count = object.ComponentCount();
    for (size_t i = 0; i < count && alive && i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (hearing == Hearing::Enabled ? c->IsEnabledFlag() : c->IsActiveAndEnabled()) {
            fn(*c);
        }
    }
}

/// The hooks of one side: its collider's object, then the object of its body when that differs.
/// A leave looks the body up whatever its activity: the body may have left the world just before.
template <class F> void NotifySide(Collider& receiver, Hearing hearing, F&& fn) {
    GameObject& own = receiver.gameObject();
    Ref<Rigidbody> body(hearing == Hearing::Enabled ? own.GetComponentInParent<Rigidbody>(true)
                                                    : receiver.attachedRigidbody());
    ForEachListener(own, hearing, fn);
    if (Rigidbody* rb = body.Get(); rb && &rb->gameObject() != &own) {
        ForEachListener(rb->gameObject(), hearing, fn);
    }
}

void DeliverTrigger(Collider& receiver, Collider& other, bool enter) {
    if (enter) {
        NotifySide(receiver, Hearing::ActiveAndEnabled, [&](Component& c) { c.OnTriggerEnter(other); });
    } else {
        NotifySide(receiver, Hearing::Enabled, [&](Component& c) { c.OnTriggerExit(other); });
    }
}

void DeliverCollision(const ContactEvent& e, Collider& self, Collider& other, bool selfIsA) {
    Collision collision;
    collision.collider = &other;
    collision.gameObject = &other.gameObject();
    collision.transform = &other.transform();
    collision.rigidbody = other.attachedRigidbody();
    collision.relativeVelocity = selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    collision.contactCount = e.contactCount;
    for (int i = 0; i < e.contactCount; ++i) {
        const ContactEvent::Point& p = e.points[i];
        ContactPoint& cp = collision.contacts[i];
        cp.point = (p.onA + p.onB) * 0.5f;
        cp.normal = selfIsA ? p.normalOnB : -p.normalOnB;
        cp.separation = p.distance;
        cp.thisCollider = &self;
        cp.otherCollider = &other;
    }
    NotifySide(self, Hearing::ActiveAndEnabled, [&](Component& c) { c.OnCollisionEnter(collision); });
}

/// Collects ray hits into the caller's buffer, nearest first, keeping the nearest ones when full.
struct RayCollector final : public btCollisionWorld::RayResultCallback {
    std::span<RaycastHit> out;
    int count = 0;
    uint32_t mask = 0;
    bool hitTriggers = true;
    btVector3 from;
    btVector3 to;
    float length = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* w = static_cast<WorldObject*>(object->getUserPointer());
        if (!w) {
            return false;
        }
        if (w->kind == WorldObject::Kind::Collider) {
            auto* c = static_cast<ColliderRecord*>(w);
            return (!c->trigger || hitTriggers) && ((mask >> c->object->layer()) & 1u);
        }
        for (const ColliderRecord* c : static_cast<BodyRecord*>(w)->solids) {
            if ((mask >> c->object->layer()) & 1u) {
                return true;
            }
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        auto* w = static_cast<WorldObject*>(result.m_collisionObject->getUserPointer());
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = w ? ColliderOf(w, child) : nullptr;
        if (!c || !((mask >> c->object->layer()) & 1u)) {
            return m_closestHitFraction;
        }
        const float distance = result.m_hitFraction * length;
        const int capacity = static_cast<int>(out.size());
        int slot;
        if (count < capacity) {
            slot = count++;
        } else if (distance < out[static_cast<size_t>(capacity - 1)].distance) {
            slot = capacity - 1;
        } else {
            return m_closestHitFraction;
        }
        while (slot > 0 && out[static_cast<size_t>(slot - 1)].distance > distance) {
            out[static_cast<size_t>(slot)] = out[static_cast<size_t>(slot - 1)];
            --slot;
        }
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) {
            normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        }
        RaycastHit& hit = out[static_cast<size_t>(slot)];
        hit.point = FromBt(from.lerp(to, result.m_hitFraction));
        hit.normal = Vec3::Normalized(FromBt(normal));
        hit.distance = distance;
        hit.collider = c->component;
        hit.rigidbody = c->owner ? c->owner->component : nullptr;
        hit.transform = c->owner ? c->owner->transform : c->transform;
        m_collisionObject = result.m_collisionObject;
        if (count == capacity) {
            // Farther hits cannot make it into a full buffer: let Bullet skip them.
            m_closestHitFraction = out[static_cast<size_t>(capacity - 1)].distance / length;
        }
        return m_closestHitFraction;
    }
};

} // namespace

PhysicsWorld* detail::WorldToJoin(const Component& component, const char* withoutWorld) {
    Engine* engine = Engine::Current();
    PhysicsWorld* world = engine ? engine->GetSystem<PhysicsWorld>() : nullptr;
    if (!world) {
        Debug::LogError(std::string(component.GetType().name) + " on '" + component.gameObject().name() +
                        "' " + withoutWorld +
                        ": no PhysicsWorld is running (add one with Engine::AddSystem)");
    }
    return world;
}

// ---------------------------------------------------------------------------------------------
// Pair filter and construction.

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    auto* o0 = static_cast<btCollisionObject*>(proxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(proxy1->m_clientObject);
    auto* w0 = static_cast<WorldObject*>(o0->getUserPointer());
    auto* w1 = static_cast<WorldObject*>(o1->getUserPointer());
    if (!w0 || !w1) {
        return false;
    }
    if (!(((*masks)[static_cast<size_t>(w0->layer)] >> w1->layer) & 1u)) {
        return false;
    }
    BodyRecord* b0 = OwnerOf(w0);
    BodyRecord* b1 = OwnerOf(w1);
    if (b0 == b1) {
        return false; // two static sides, or two colliders of one body
    }
    const bool trigger0 =
        w0->kind == WorldObject::Kind::Collider && static_cast<ColliderRecord*>(w0)->trigger;
    const bool trigger1 =
        w1->kind == WorldObject::Kind::Collider && static_cast<ColliderRecord*>(w1)->trigger;
    return PairMatters(trigger0 || trigger1, b0, b1, mode);
}

PhysicsWorld::Impl::Impl()
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {}

PhysicsWorld::Impl::~Impl() = default;

void PhysicsWorld::Impl::AddToBullet(btCollisionObject& object, int layer) {
    world.addCollisionObject(&object, static_cast<int>(1u << layer),
                             static_cast<int>(layerMasks[static_cast<size_t>(layer)]));
}

void PhysicsWorld::Impl::AddToBullet(btRigidBody& body, int layer) {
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
    // Only moving objects need their bounds refreshed each step; moved static ones are updated
    // explicitly.
    w.world.setForceUpdateAllAabbs(false);
    w.bodies.reserve(512);
    w.colliders.reserve(1024);
    w.joints.reserve(128);
    w.carried.reserve(64);
    w.pairs.reserve(1024);
    w.candidatePairs.reserve(1024);
    w.pairOrder.reserve(1024);
    w.keptPairs.reserve(1024);
    w.events.reserve(256);
    w.removalExits.reserve(64);
    w.massScratch.reserve(16);
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every component has left already (scene objects die before systems).
    Impl& w = *m_impl;
    while (!w.joints.empty()) {
        RemoveJoint(*w.joints.back()->component);
    }
    w.pairs.clear();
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

Vector3 PhysicsWorld::gravity() const {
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

bool PhysicsWorld::queriesHitTriggers() const {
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

// ---------------------------------------------------------------------------------------------
// Entering and leaving the world.

void PhysicsWorld::AddBody(Rigidbody& rb) {
    Impl& w = *m_impl;
    auto* r = new BodyRecord();
    r->world = this;
    r->component = &rb;
    r->object = &rb.gameObject();
    r->transform = &rb.transform();
    r->compound = new btCompoundShape(false, 2); // no child tree: its queries would allocate
    if (!(rb.m_mass > 0.f)) {
        Debug::LogWarning("Rigidbody on '" + r->object->name() + "' has mass " + std::to_string(rb.m_mass) +
                          "; using 1e-7");
        rb.m_mass = 1e-7f;
    }
    btRigidBody::btRigidBodyConstructionInfo info(rb.m_mass, nullptr, &w.emptyShape);
    info.m_friction = kPhysicsFriction;
    info.m_restitution = 0.f;
    info.m_linearSleepingThreshold = kPhysicsLinearSleepThreshold;
    info.m_angularSleepingThreshold = kPhysicsAngularSleepThreshold;
    r->body = new btRigidBody(info);
    r->body->setUserPointer(static_cast<WorldObject*>(r));
    r->body->setFlags(r->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->layer = r->object->layer();
    r->depth = DepthOf(r->object);
    r->index = static_cast<int>(w.bodies.size());
    w.bodies.push_back(r);
    rb.m_record = r;
    ApplyBodyKind(*r);
    TeleportBody(*r, r->transform->GetPosition(), r->transform->GetRotation());
    w.homesDirty = w.structureDirty = w.orderDirty = w.jointsDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    Impl& w = *m_impl;
    BodyRecord* r = rb.m_record;
    if (!r) {
        return;
    }
    for (JointRecord* j : w.joints) {
        if (j->a == r || j->b == r) {
            DisconnectJoint(*j);
        }
    }
    // Its colliders stay in the world and look for a new body (or become static) before the next step.
    while (!r->triggers.empty()) {
        ColliderRecord* c = r->triggers.back();
        DetachHome(*c);
        c->homeDirty = true;
    }
    while (!r->solids.empty()) {
        ColliderRecord* c = r->solids.back();
        DetachHome(*c);
        c->homeDirty = true;
    }
    for (ColliderRecord* c : w.colliders) {
        if (c->owner == r) { // homed without a usable shape
            c->owner = nullptr;
            c->homed = false;
            c->homeDirty = true;
        }
    }
    if (r->inBullet) {
        w.world.removeRigidBody(r->body);
    }
    delete r->body;
    delete r->compound;
    SwapRemove(w.bodies, *r);
    rb.m_record = nullptr;
    delete r;
    w.homesDirty = w.structureDirty = w.orderDirty = w.jointsDirty = true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    Impl& w = *m_impl;
    auto* r = new ColliderRecord();
    r->world = this;
    r->component = &collider;
    r->slot = collider.InstanceSlot();
    r->object = &collider.gameObject();
    r->transform = &collider.transform();
    r->trigger = collider.isTrigger();
    r->layer = r->object->layer();
    r->index = static_cast<int>(w.colliders.size());
    w.colliders.push_back(r);
    collider.m_record = r;
    w.structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider, bool reportExits) {
    Impl& w = *m_impl;
    ColliderRecord* r = collider.m_record;
    if (!r) {
        return;
    }
    const size_t firstExit = w.removalExits.size();
    EndPairsOf(*r, reportExits);
    DetachHome(*r);
    if (r->shape) {
        w.retiredShapes.push_back(r->shape);
    }
    SwapRemove(w.colliders, *r);
    collider.m_record = nullptr;
    delete r;
    // Both sides hear of it now, while everything on them still exists (a destroyed collider is gone
    // by the next dispatch). Their hooks may remove more colliders, which append and deliver their
    // own exits behind these.
    for (size_t i = firstExit; i < w.removalExits.size(); ++i) {
        const RemovalExit exit = w.removalExits[i];
        Collider* receiver = exit.receiver.Get();
        Collider* other = exit.other.Get();
        if (receiver && other) {
            DeliverTrigger(*receiver, *other, false);
        }
    }
    w.removalExits.resize(firstExit);
}

void PhysicsWorld::EndPairsOf(ColliderRecord& record, bool reportExits) {
    Impl& w = *m_impl;
    size_t out = 0;
    for (size_t i = 0; i < w.pairs.size(); ++i) {
        PairRecord& p = w.pairs[i];
        if (p.a != &record && p.b != &record) {
            w.pairs[out++] = p;
            continue;
        }
        if (!p.trigger || !reportExits) {
            continue;
        }
        const bool leavingIsA = p.a == &record;
        ColliderRecord* other = leavingIsA ? p.b : p.a;
        // The side that stays first, then the leaving one; each only if it heard the enter.
        if (leavingIsA ? p.enteredB : p.enteredA) {
            w.removalExits.push_back({Ref<Collider>(other->component), Ref<Collider>(record.component)});
        }
        if (leavingIsA ? p.enteredA : p.enteredB) {
            w.removalExits.push_back({Ref<Collider>(record.component), Ref<Collider>(other->component)});
        }
    }
    w.pairs.resize(out);
}

void PhysicsWorld::DetachHome(ColliderRecord& r) {
    Impl& w = *m_impl;
    if (r.own) {
        if (r.own->getBroadphaseHandle()) {
            w.world.removeCollisionObject(r.own);
        }
        delete r.own;
        r.own = nullptr;
    }
    if (BodyRecord* owner = r.owner) {
        auto solid = std::find(owner->solids.begin(), owner->solids.end(), &r);
        if (solid != owner->solids.end()) {
            owner->solids.erase(solid);
            owner->compoundDirty = true;
            w.structureDirty = true;
        }
        auto trigger = std::find(owner->triggers.begin(), owner->triggers.end(), &r);
        if (trigger != owner->triggers.end()) {
            owner->triggers.erase(trigger);
        }
    }
    r.owner = nullptr;
    r.homed = false;
}

void PhysicsWorld::CreateOwnObject(ColliderRecord& r) {
    Impl& w = *m_impl;
    auto* object = new btCollisionObject();
    object->setCollisionShape(r.shape);
    object->setUserPointer(static_cast<WorldObject*>(&r));
    object->setFriction(kPhysicsFriction);
    int flags = r.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object->setCollisionFlags(flags);
    // Colliders carried by a body move every step and must meet sleeping static triggers; static
    // ones rest, so that pairs where the other side sleeps too cost nothing.
    object->forceActivationState(r.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    object->setWorldTransform(WorldPose(*r.transform) * r.shapeOffset);
    r.layer = r.object->layer();
    w.AddToBullet(*object, r.layer);
    r.own = object;
}

void PhysicsWorld::Rehome(ColliderRecord& r) {
    Impl& w = *m_impl;
    BodyRecord* owner = nullptr;
    for (GameObject* o = r.object; o && !owner; o = o->parent()) {
        if (auto* rb = o->GetComponent<Rigidbody>(); rb && rb->m_record) {
            owner = rb->m_record;
        }
    }
    const bool trigger = r.component->isTrigger();
    r.homeDirty = false;
    r.chainSignature = ChainSignature(r.object);
    r.version = r.transform->Version();
    if (r.homed && owner == r.owner && trigger == r.trigger) {
        return;
    }
    DetachHome(r);
    r.owner = owner;
    r.trigger = trigger;
    r.homed = true;
    w.structureDirty = true;
    if (!r.shape) {
        return; // knows its body, but has nothing to collide with
    }
    if (trigger || !owner) {
        CreateOwnObject(r);
        if (owner) {
            owner->triggers.push_back(&r);
        }
    } else {
        owner->solids.push_back(&r);
        owner->compoundDirty = true;
    }
}

void PhysicsWorld::RebuildShape(ColliderRecord& r) {
    Impl& w = *m_impl;
    // Bullet's cached collision algorithms depend on the shape: leave every pair first.
    DetachHome(r);
    if (r.shape) {
        w.retiredShapes.push_back(r.shape);
    }
    r.desc = r.component->GetShape();
    r.bakedScale = r.transform->GetLossyScale();
    r.meshVersion = r.desc.mesh ? r.desc.mesh->Version() : 0;
    r.shape = BuildShape(r.desc, r.bakedScale, r.shapeOffset, r.volume);
    if (!r.shape && !r.warnedNoShape) {
        Debug::LogWarning(
            "MeshCollider on '" + r.object->name() +
            "' has no usable mesh (it needs vertices spanning a volume); it collides with nothing");
        r.warnedNoShape = true;
    } else if (r.shape) {
        r.warnedNoShape = false;
    }
    r.shapeDirty = false;
    r.homeDirty = true;
    w.structureDirty = true;
}

void PhysicsWorld::RebuildCompound(BodyRecord& r) {
    Impl& w = *m_impl;
    btCompoundShape& compound = *r.compound;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    const btTransform objectInverse = WorldPose(*r.transform).inverse();
    for (ColliderRecord* s : r.solids) {
        s->childInObject = objectInverse * WorldPose(*s->transform) * s->shapeOffset;
        compound.addChildShape(s->childInObject, s->shape);
    }
    r.compoundDirty = false;
    RecomputeMass(r);
    btCollisionShape* shape = &compound;
    if (r.solids.empty()) {
        shape = &w.emptyShape;
    } else if (r.solids.size() == 1 && SameTransform(r.massFrame, r.solids[0]->childInObject)) {
        // One collider whose frame is the body frame (the usual single box, sphere or capsule): the
        // body uses its shape directly. Bullet's compound pair algorithm allocates its child arrays
        // on the heap for every new pair; a plain convex pair comes from the dispatcher's pools.
        shape = r.solids[0]->shape;
    }
    r.body->setCollisionShape(shape);
    ApplyBodyKind(r);
    // Keep the object where it is: the body frame moved with the new centre of mass.
    const btTransform pose = WorldPose(*r.transform) * r.massFrame;
    r.body->setWorldTransform(pose);
    r.body->setInterpolationWorldTransform(pose);
    RefreshBodyInBullet(r);
}

// ---------------------------------------------------------------------------------------------
// The step.

void PhysicsWorld::FixedStep() {
    Impl& w = *m_impl;
    const Clock::time_point start = Clock::now();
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
    CollectPairs();
    const Clock::time_point collected = Clock::now();

    Dispatch();
    const Clock::time_point dispatched = Clock::now();

    w.stats.syncMicros = MicrosBetween(start, synced);
    w.stats.simulateMicros = MicrosBetween(synced, simulated);
    w.stats.writebackMicros = MicrosBetween(simulated, collected);
    w.stats.dispatchMicros = MicrosBetween(collected, dispatched);
    w.stats.bodies = static_cast<int>(w.bodies.size());
    w.stats.colliders = static_cast<int>(w.colliders.size());
    w.stats.touchingPairs = static_cast<int>(w.pairs.size());
    w.stats.events = static_cast<int>(w.events.size());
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

void PhysicsWorld::SyncBodyPoses() {
    Impl& w = *m_impl;
    w.carried.clear();
    for (BodyRecord* r : w.bodies) {
        const Transform& t = *r->transform;
        if (t.Version() == r->version) {
            continue;
        }
        const int depth = DepthOf(r->object);
        if (depth != r->depth) {
            r->depth = depth;
            w.orderDirty = true;
        }
        if (r->kinematic) {
            // The interpolation transform keeps the previous pose, so Bullet derives the velocity
            // of this move and pushes what the body sweeps into.
            r->body->setWorldTransform(WorldPose(t) * r->massFrame);
            r->RememberTransform();
        } else {
            // The program moved the object since the last step, by its own transform or an
            // ancestor's (the write-back keeps the version of every pose the simulation wrote):
            // the body goes there, keeping its velocity. This is how a moving parent carries it.
            const bool byAncestor =
                t.GetLocalPosition() == r->localPosition && t.GetLocalRotation() == r->localRotation;
            TeleportBody(*r, t.GetPosition(), t.GetRotation());
            if (byAncestor) {
                w.carried.push_back(r);
            }
        }
    }
    CarryWithKinematicAncestors();
}

// A kinematic body moved by its transform has, in Bullet, the velocity of that move: what stands on
// it is dragged along by friction. A body it carries as a descendant has already been moved with
// it, and would be dragged a second time and slide across it. So for the step the carried body
// also moves at the carrier's velocity (at its centre of mass, on its free axes): its contacts see
// the motion it really has, relative to the carrier only its own. TakeBackCarry removes that
// velocity and the distance it covered after the step, so the body keeps its own velocity.
void PhysicsWorld::CarryWithKinematicAncestors() {
    Impl& w = *m_impl;
    const float dt = Time::FixedDeltaTime();
    size_t kept = 0;
    for (BodyRecord* r : w.carried) {
        const BodyRecord* carrier = nullptr;
        for (GameObject* o = r->object->parent(); o; o = o->parent()) {
            if (const Rigidbody* rb = o->GetComponent<Rigidbody>()) {
                carrier = rb->m_record; // the nearest body above; a dynamic one carries nothing here
                break;
            }
        }
        if (!(dt > 0.f) || !carrier || !carrier->kinematic || !carrier->inBullet) {
            continue;
        }
        const btRigidBody& from = *carrier->body;
        btVector3 linear;
        btVector3 angular;
        // The kinematic pose was set above; the interpolation pose is still the previous step's.
        btTransformUtil::calculateVelocity(from.getInterpolationWorldTransform(), from.getWorldTransform(),
                                           dt, linear, angular);
        btRigidBody& body = *r->body;
        const btVector3 arm = body.getCenterOfMassPosition() - from.getCenterOfMassPosition();
        r->carryVelocity = (linear + angular.cross(arm)) * body.getLinearFactor();
        if (r->carryVelocity.fuzzyZero()) {
            continue;
        }
        body.setLinearVelocity(body.getLinearVelocity() + r->carryVelocity);
        w.carried[kept++] = r;
    }
    w.carried.resize(kept);
}

void PhysicsWorld::TakeBackCarry() {
    Impl& w = *m_impl;
    const float dt = Time::FixedDeltaTime();
    for (BodyRecord* r : w.carried) {
        btRigidBody& body = *r->body;
        body.setLinearVelocity(body.getLinearVelocity() - r->carryVelocity);
        btTransform pose = body.getWorldTransform();
        pose.setOrigin(pose.getOrigin() - r->carryVelocity * dt);
        body.setWorldTransform(pose);
        w.world.updateSingleAabb(&body);
        r->carryVelocity.setZero();
    }
    w.carried.clear();
}

void PhysicsWorld::SyncColliders() {
    Impl& w = *m_impl;
    if (w.homesDirty) {
        for (ColliderRecord* r : w.colliders) {
            r->homeDirty = true;
        }
        w.homesDirty = false;
    }
    for (size_t i = 0; i < w.colliders.size(); ++i) {
        ColliderRecord& r = *w.colliders[i];
        Collider& c = *r.component;
        if (c.isTrigger() != r.trigger) {
            r.homeDirty = true;
        }
        if (r.desc.kind == ColliderShape::Kind::ConvexMesh) {
            const Mesh* mesh = static_cast<const MeshCollider&>(c).mesh().get();
            if (mesh != r.desc.mesh || (mesh && mesh->Version() != r.meshVersion)) {
                r.shapeDirty = true;
            }
        }
        const uint64_t version = r.transform->Version();
        const bool moved = version != r.version;
        if (moved) {
            if (ChainSignature(r.object) != r.chainSignature) {
                r.homeDirty = true; // re-parented: the nearest body may have changed
            }
            if (r.transform->GetLossyScale() != r.bakedScale) {
                r.shapeDirty = true;
            }
        }
        const int layer = r.object->layer();
        if (layer != r.layer) {
            r.layer = layer;
            if (r.own) {
                w.world.removeCollisionObject(r.own);
                w.AddToBullet(*r.own, layer);
            }
        }
        if (r.shapeDirty) {
            RebuildShape(r);
        }
        if (r.homeDirty) {
            Rehome(r);
        } else if (moved) {
            if (r.own) {
                r.own->setWorldTransform(WorldPose(*r.transform) * r.shapeOffset);
                w.world.updateSingleAabb(r.own);
            } else if (r.owner && r.object != r.owner->object) {
                const btTransform inObject =
                    WorldPose(*r.owner->transform).inverse() * WorldPose(*r.transform) * r.shapeOffset;
                if (!SameTransform(inObject, r.childInObject)) {
                    r.owner->compoundDirty = true;
                }
            }
        }
        r.version = version;
    }
}

void PhysicsWorld::SyncBodyStructure() {
    Impl& w = *m_impl;
    for (BodyRecord* r : w.bodies) {
        const int layer = r->object->layer();
        if (layer != r->layer) {
            r->layer = layer;
            RefreshBodyInBullet(*r);
            if (!r->kinematic) {
                r->body->activate(true); // a resting body must notice what it no longer touches
            }
        }
        if (r->compoundDirty) {
            RebuildCompound(*r);
        }
        if (!r->inBullet) {
            w.AddToBullet(*r->body, r->layer);
            r->inBullet = true;
        }
    }
}

void PhysicsWorld::ApplyBodyForces() {
    Impl& w = *m_impl;
    const float dt = Time::FixedDeltaTime();
    for (BodyRecord* r : w.bodies) {
        Rigidbody& rb = *r->component;
        btRigidBody& body = *r->body;
        if (rb.isKinematic()) {
            continue;
        }
        if (r->dampingStep != dt && dt > 0.f) {
            // drag d scales the velocity by 1 / (1 + d dt) per step; Bullet scales by (1 - b)^dt.
            auto toBullet = [dt](float drag) {
                const float perStep = 1.f / (1.f + std::max(drag, 0.f) * dt);
                return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
            };
            body.setDamping(toBullet(rb.drag()), toBullet(rb.angularDrag()));
            r->dampingStep = dt;
        }
        if (!r->pendingLinear.isZero() || !r->pendingAngular.isZero()) {
            // A sleeping body would drop the change: wake it first.
            body.activate(true);
            body.setLinearVelocity(body.getLinearVelocity() + r->pendingLinear * body.getLinearFactor());
            body.setAngularVelocity(body.getAngularVelocity() + r->pendingAngular * body.getAngularFactor());
            r->pendingLinear.setZero();
            r->pendingAngular.setZero();
        }
        r->impactVelocity = FromBt(body.getLinearVelocity());
    }
}

void detail::BodyRecord::RememberTransform() {
    version = transform->Version();
    localPosition = transform->GetLocalPosition();
    localRotation = transform->GetLocalRotation();
}

void PhysicsWorld::WriteBodyPose(BodyRecord& r) {
    const btTransform pose = r.ObjectPose();
    r.transform->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    r.RememberTransform();
}

void PhysicsWorld::WriteBack() {
    Impl& w = *m_impl;
    TakeBackCarry();
    if (w.orderDirty) {
        // Parents first, so that writing a parent's pose never drags a child already written.
        std::sort(w.bodies.begin(), w.bodies.end(), [](const BodyRecord* a, const BodyRecord* b) {
            return a->depth != b->depth ? a->depth < b->depth
                                        : a->component->InstanceSlot() < b->component->InstanceSlot();
        });
        for (size_t i = 0; i < w.bodies.size(); ++i) {
            w.bodies[i]->index = static_cast<int>(i);
        }
        w.orderDirty = false;
    }
    for (BodyRecord* r : w.bodies) {
        if (!r->inBullet) {
            continue;
        }
        if (r->kinematic) {
            r->impactVelocity = FromBt(r->body->getLinearVelocity());
            continue;
        }
        if (!r->body->isActive() && (r->depth == 0 || r->transform->Version() == r->version)) {
            continue; // asleep: nothing moved (a root has no ancestor that could drag it)
        }
        // Awake, or asleep under a dynamic ancestor written just before it (parents come first):
        // the simulation's pose, not the one the ancestor dragged it to.
        WriteBodyPose(*r);
        for (ColliderRecord* t : r->triggers) {
            t->own->setWorldTransform(WorldPose(*t->transform) * t->shapeOffset);
            t->version = t->transform->Version();
        }
        for (ColliderRecord* s : r->solids) {
            s->version = s->transform->Version();
        }
    }
}

void PhysicsWorld::CollectPairs() {
    Impl& w = *m_impl;
    std::vector<PairRecord>& found = w.candidatePairs;
    found.clear();
    const int manifoldCount = w.dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) {
            continue;
        }
        auto* w0 = static_cast<WorldObject*>(m->getBody0()->getUserPointer());
        auto* w1 = static_cast<WorldObject*>(m->getBody1()->getUserPointer());
        if (!w0 || !w1) {
            continue;
        }
        if (HasOneCollider(w0) && HasOneCollider(w1)) {
            // Every point of the manifold is between the same two colliders.
            float minDistance = m->getContactPoint(0).getDistance();
            for (int j = 1; j < points; ++j) {
                minDistance = std::min(minDistance, m->getContactPoint(j).getDistance());
            }
            ColliderRecord* c0 = ColliderOf(w0, -1);
            ColliderRecord* c1 = ColliderOf(w1, -1);
            if (c0 && c1 && c0 != c1) {
                found.push_back(CandidatePair(c0, c1, minDistance, m));
            }
            continue;
        }
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRecord* c0 = ColliderOf(w0, pt.m_index0);
            ColliderRecord* c1 = ColliderOf(w1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) {
                continue;
            }
            const PairRecord p = CandidatePair(c0, c1, pt.getDistance(), m);
            if (!found.empty() && found.back().key == p.key) {
                found.back().minDistance = std::min(found.back().minDistance, p.minDistance);
                continue;
            }
            found.push_back(p);
        }
    }
    // Sorted by key through a small index (the records are large, and come in manifold order).
    std::vector<PairOrder>& order = w.pairOrder;
    order.clear();
    for (size_t i = 0; i < found.size(); ++i) {
        order.push_back({found[i].key, static_cast<uint32_t>(i)});
    }
    std::sort(order.begin(), order.end(),
              [](const PairOrder& x, const PairOrder& y) { return x.key < y.key; });

    // Keep the pairs that touch and qualify (one entry per key), in key order.
    std::vector<PairRecord>& kept = w.keptPairs;
    kept.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        PairRecord p = found[order[i].index];
        while (i + 1 < order.size() && order[i + 1].key == p.key) {
            p.minDistance = std::min(p.minDistance, found[order[i + 1].index].minDistance);
            ++i;
        }
        p.trigger = p.a->trigger || p.b->trigger;
        if (!PairMatters(p.trigger, p.a->owner, p.b->owner, w.filter.mode)) {
            continue;
        }
        const PairRecord* old = FindPair(w.pairs, p.key);
        const bool continuing = old && old->trigger == p.trigger;
        // A pair enters when the surfaces meet and stays while Bullet keeps any contact point.
        if (!continuing && p.minDistance > kTouchDistance) {
            continue;
        }
        p.enteredA = continuing && old->enteredA;
        p.enteredB = continuing && old->enteredB;
        kept.push_back(p);
    }

    // Compare with the pairs of the last step: what left exits, what is new enters.
    w.events.clear();
    auto addEvent = [&w](ContactEvent::Type type, const PairRecord& p) {
        ContactEvent e;
        e.type = type;
        e.key = p.key;
        e.a = p.a->component;
        e.b = p.b->component;
        e.owedExits = static_cast<uint8_t>((p.enteredA ? 1 : 0) | (p.enteredB ? 2 : 0));
        e.velocityA = p.a->owner ? p.a->owner->impactVelocity : Vector3(0.f);
        e.velocityB = p.b->owner ? p.b->owner->impactVelocity : Vector3(0.f);
        if (type == ContactEvent::Type::CollisionEnter && p.manifold) {
            const int n = std::min(p.manifold->getNumContacts(), Collision::kMaxContacts);
            for (int k = 0; k < n; ++k) {
                const btManifoldPoint& pt = p.manifold->getContactPoint(k);
                ContactEvent::Point& point = e.points[e.contactCount++];
                // Bullet's normal points from the manifold's body 1 towards body 0.
                point.onA = FromBt(p.manifoldSwapped ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
                point.onB = FromBt(p.manifoldSwapped ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
                point.normalOnB = FromBt(p.manifoldSwapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
                point.distance = pt.getDistance();
            }
        }
        w.events.push_back(e);
    };
    size_t oi = 0;
    size_t ni = 0;
    while (oi < w.pairs.size() || ni < kept.size()) {
        const bool takeOld = ni >= kept.size() || (oi < w.pairs.size() && w.pairs[oi].key < kept[ni].key);
        const bool takeNew = oi >= w.pairs.size() || (ni < kept.size() && kept[ni].key < w.pairs[oi].key);
        if (takeOld) {
            if (w.pairs[oi].trigger) {
                addEvent(ContactEvent::Type::TriggerExit, w.pairs[oi]);
            }
            ++oi;
        } else if (takeNew) {
            addEvent(kept[ni].trigger ? ContactEvent::Type::TriggerEnter : ContactEvent::Type::CollisionEnter,
                     kept[ni]);
            ++ni;
        } else {
            const PairRecord& o = w.pairs[oi];
            const PairRecord& n = kept[ni];
            if (o.trigger != n.trigger) {
                if (o.trigger) {
                    addEvent(ContactEvent::Type::TriggerExit, o);
                }
                addEvent(n.trigger ? ContactEvent::Type::TriggerEnter : ContactEvent::Type::CollisionEnter,
                         n);
            }
            ++oi;
            ++ni;
        }
    }
    w.pairs.swap(kept);
}

void PhysicsWorld::Dispatch() {
    Impl& w = *m_impl;
    // Hooks may add or remove colliders; the events hold weak references and are re-checked.
    for (size_t i = 0; i < w.events.size(); ++i) {
        const ContactEvent& e = w.events[i];
        if (e.type == ContactEvent::Type::TriggerExit) {
            // Exits are owed only to the sides that heard the enter, and still to a side whose
            // collider an earlier hook has taken out of the world (the pair had already ended).
            const int owed = e.owedExits;
            if (Collider* a = e.a.Get(); a && (owed & 1)) {
                if (Collider* b = e.b.Get()) {
                    DeliverTrigger(*a, *b, false);
                }
            }
            if (Collider* b = e.b.Get(); b && (owed & 2)) {
                if (Collider* a = e.a.Get()) {
                    DeliverTrigger(*b, *a, false);
                }
            }
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            // Looked up again for each side: the first side's hooks may have ended the pair.
            PairRecord* p = FindPair(w.pairs, e.key);
            Collider* a = e.a.Get();
            Collider* b = e.b.Get();
            if (!p || !a || !b || !a->m_record || !b->m_record) {
                break;
            }
            bool& entered = side == 0 ? p->enteredA : p->enteredB;
            if (entered) {
                continue;
            }
            entered = true;
            Collider& self = side == 0 ? *a : *b;
            Collider& other = side == 0 ? *b : *a;
            if (e.type == ContactEvent::Type::TriggerEnter) {
                DeliverTrigger(self, other, true);
            } else {
                DeliverCollision(e, self, other, side == 0);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries and debug lines.

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    Impl& w = *m_impl;
    const float length = glm::length(direction);
    if (results.empty() || !(length > 1e-12f) || !(maxDistance > 0.f)) {
        return 0;
    }
    FlushStructure();
    const float distance = std::min(maxDistance, kMaxRayLength);
    RayCollector collector;
    collector.out = results;
    collector.mask = layerMask.value;
    collector.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                ? w.queriesHitTriggers
                                : triggers == QueryTriggerInteraction::Collide;
    collector.from = ToBt(origin);
    collector.to = ToBt(origin + direction / length * distance);
    collector.length = distance;
    w.world.rayTest(collector.from, collector.to, collector);
    return collector.count;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    return RaycastAll(origin, direction, std::span<RaycastHit>(&hit, 1), maxDistance, layerMask, triggers) >
           0;
}

void PhysicsWorld::CollectDebugLines(DebugLineList& lines) const {
    for (const ColliderRecord* r : m_impl->colliders) {
        Color color(0.6f, 0.6f, 0.6f);
        if (r->trigger) {
            color = Color(1.f, 0.85f, 0.1f);
        } else if (r->owner && r->owner->component->isKinematic()) {
            color = Color(0.3f, 0.55f, 1.f);
        } else if (r->owner) {
            color = r->owner->body->isActive() ? Color(0.1f, 1.f, 0.2f) : Color(0.1f, 0.45f, 0.15f);
        }
        r->component->AppendDebugLines(lines, color);
    }
}

// ---------------------------------------------------------------------------------------------
// Joints.

void PhysicsWorld::AddJoint(Joint& joint) {
    Impl& w = *m_impl;
    auto* r = new JointRecord();
    r->world = this;
    r->component = &joint;
    r->kind =
        dynamic_cast<CharacterJoint*>(&joint) ? JointRecord::Kind::Character : JointRecord::Kind::Spring;
    r->ownBody = joint.gameObject().GetComponent<Rigidbody>();
    r->index = static_cast<int>(w.joints.size());
    w.joints.push_back(r);
    joint.m_record = r;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    Impl& w = *m_impl;
    JointRecord* r = joint.m_record;
    if (!r) {
        return;
    }
    DisconnectJoint(*r);
    SwapRemove(w.joints, *r);
    joint.m_record = nullptr;
    delete r;
}

void PhysicsWorld::SyncJoints() {
    Impl& w = *m_impl;
    const float dt = Time::FixedDeltaTime();
    for (JointRecord* r : w.joints) {
        Joint& j = *r->component;
        if (w.jointsDirty) {
            r->ownBody = j.gameObject().GetComponent<Rigidbody>();
        }
        Rigidbody* own = r->ownBody.Get();
        BodyRecord* a = own ? own->m_record : nullptr;
        Rigidbody* connected = j.m_connectedBody.Get();
        BodyRecord* b = connected ? connected->m_record : nullptr;
        const bool wanted = a && a->inBullet && (!connected || (b && b->inBullet)) && a != b;
        if (r->connected && (r->dirty || a != r->a || b != r->b || !wanted)) {
            DisconnectJoint(*r);
        }
        if (!own && !r->warnedNoBody) {
            Debug::LogError(std::string(j.GetType().name) + " on '" + j.gameObject().name() +
                            "' needs a Rigidbody on its object; it holds nothing");
            r->warnedNoBody = true;
        }
        if (!r->connected && wanted) {
            ConnectJoint(*r);
        }
        if (r->connected && r->kind == JointRecord::Kind::Spring && dt > 0.f) {
            ApplySpring(*r, dt);
        }
    }
    w.jointsDirty = false;
}

void PhysicsWorld::ConnectJoint(JointRecord& r) {
    Impl& w = *m_impl;
    Joint& j = *r.component;
    BodyRecord* a = r.ownBody.Get()->m_record;
    Rigidbody* connected = j.m_connectedBody.Get();
    BodyRecord* b = connected ? connected->m_record : nullptr;
    const Vector3 anchorWorld = a->transform->TransformPoint(j.m_anchor);
    if (j.m_autoConfigureConnectedAnchor && (!r.configuredOnce || r.configuredFor.Get() != connected)) {
        j.m_connectedAnchor = b ? b->transform->InverseTransformPoint(anchorWorld) : anchorWorld;
        r.configuredFor = connected;
        r.configuredOnce = true;
    }
    const Vector3 connectedWorld =
        b ? b->transform->TransformPoint(j.m_connectedAnchor) : j.m_connectedAnchor;
    const btTransform bodyA = a->body->getWorldTransform();
    const btTransform bodyB = b ? b->body->getWorldTransform() : btTransform::getIdentity();
    if (r.kind == JointRecord::Kind::Spring) {
        r.anchorA = bodyA.inverse() * ToBt(anchorWorld);
        r.anchorB = bodyB.inverse() * ToBt(connectedWorld);
        if (b && !j.m_enableCollision) {
            a->body->setIgnoreCollisionCheck(b->body, true);
            b->body->setIgnoreCollisionCheck(a->body, true);
            // Drop the contacts they may have already: Bullet stops refreshing them.
            w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(a->body->getBroadphaseHandle(),
                                                                        &w.dispatcher);
            r.ignoringCollision = true;
        }
    } else {
        const auto& cj = static_cast<const CharacterJoint&>(j);
        Vector3 x = Vec3::Normalized(cj.m_axis);
        if (x == Vector3(0.f)) {
            x = Vec3::kRight;
        }
        Vector3 y = cj.m_swingAxis - x * glm::dot(cj.m_swingAxis, x);
        if (glm::dot(y, y) < 1e-8f) {
            y = std::fabs(x.y) < 0.9f ? Vec3::kUp - x * x.y : Vec3::kForward - x * x.z;
        }
        y = Vec3::Normalized(y);
        const Vector3 z = glm::cross(x, y);
        const btMatrix3x3 localAxes(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        const btMatrix3x3 worldAxes = btMatrix3x3(ToBt(a->transform->GetRotation())) * localAxes;
        // Bullet's twist limit is symmetric: centre it on the middle of [low, high].
        const float low = std::min(cj.m_lowTwistLimit, cj.m_highTwistLimit);
        const float high = std::max(cj.m_lowTwistLimit, cj.m_highTwistLimit);
        const float middle = (low + high) * 0.5f * Mathf::kDeg2Rad;
        const float halfSpan = (high - low) * 0.5f * Mathf::kDeg2Rad;
        const btTransform twistOffset(btQuaternion(btVector3(1, 0, 0), middle));
        const btTransform frameA = bodyA.inverse() * btTransform(worldAxes, ToBt(anchorWorld)) * twistOffset;
        const btTransform frameB = bodyB.inverse() * btTransform(worldAxes, ToBt(connectedWorld));
        btRigidBody& bodyOfB = b ? *b->body : btTypedConstraint::getFixedBody();
        auto* constraint = new btConeTwistConstraint(*a->body, bodyOfB, frameA, frameB);
        // Bullet's swing span 1 turns about the frame's z axis and span 2 about its y axis (the swing axis).
        constraint->setLimit(std::max(cj.m_swing2Limit, 0.f) * Mathf::kDeg2Rad,
                             std::max(cj.m_swing1Limit, 0.f) * Mathf::kDeg2Rad, halfSpan);
        w.world.addConstraint(constraint, !j.m_enableCollision);
        r.constraint = constraint;
    }
    r.a = a;
    r.b = b;
    r.connected = true;
    r.dirty = false;
}

void PhysicsWorld::DisconnectJoint(JointRecord& r) {
    Impl& w = *m_impl;
    if (r.constraint) {
        w.world.removeConstraint(r.constraint);
        delete r.constraint;
        r.constraint = nullptr;
    }
    if (r.ignoringCollision && r.a && r.b) {
        r.a->body->setIgnoreCollisionCheck(r.b->body, false);
        r.b->body->setIgnoreCollisionCheck(r.a->body, false);
    }
    r.ignoringCollision = false;
    r.connected = false;
    r.a = nullptr;
    r.b = nullptr;
}

void PhysicsWorld::ApplySpring(JointRecord& r, float dt) {
    const auto& spring = static_cast<const SpringJoint&>(*r.component);
    btRigidBody* bodyA = r.a->body;
    btRigidBody* bodyB = r.b ? r.b->body : nullptr;
    const bool dynamicA = !bodyA->isStaticOrKinematicObject();
    const bool dynamicB = bodyB && !bodyB->isStaticOrKinematicObject();
    if (!dynamicA && !dynamicB) {
        return;
    }
    const btVector3 pointA = bodyA->getWorldTransform() * r.anchorA;
    const btVector3 pointB = bodyB ? bodyB->getWorldTransform() * r.anchorB : r.anchorB;
    const btVector3 delta = pointB - pointA;
    const float distance = delta.length();
    const float minDistance = std::max(spring.m_minDistance, 0.f);
    const float maxDistance = std::max(spring.m_maxDistance, minDistance);
    float excess;
    if (distance > maxDistance) {
        excess = distance - maxDistance;
    } else if (distance < minDistance) {
        excess = distance - minDistance;
    } else {
        return;
    }
    // Velocity of an anchor point during the coming step: a dynamic body's with this step's gravity,
    // a kinematic body's as derived from the move it is about to make.
    auto pointVelocity = [dt](const btRigidBody* body, const btVector3& point) {
        const btVector3 arm = point - body->getCenterOfMassPosition();
        if (body->isKinematicObject()) {
            btVector3 linear;
            btVector3 angular;
            btTransformUtil::calculateVelocity(body->getInterpolationWorldTransform(),
                                               body->getWorldTransform(), dt, linear, angular);
            return linear + angular.cross(arm);
        }
        if (body->isStaticObject()) {
            return btVector3(0, 0, 0);
        }
        return body->getVelocityInLocalPoint(arm) + body->getGravity() * body->getLinearFactor() * dt;
    };
    const btVector3 velocityA = pointVelocity(bodyA, pointA);
    const btVector3 velocityB = bodyB ? pointVelocity(bodyB, pointB) : btVector3(0, 0, 0);
    const bool asleep = (!dynamicA || bodyA->getActivationState() == ISLAND_SLEEPING) &&
                        (!dynamicB || bodyB->getActivationState() == ISLAND_SLEEPING);
    const bool driven =
        (!dynamicA && velocityA.length2() > 1e-8f) || (bodyB && !dynamicB && velocityB.length2() > 1e-8f);
    if (asleep && !driven && std::fabs(excess) < spring.m_tolerance) {
        return; // resting at its equilibrium: let it sleep
    }
    const btVector3 normal = distance > 1e-6f ? delta / distance : btVector3(0, 1, 0);
    const float k = std::max(spring.m_spring, 0.f);
    const float c = std::max(spring.m_damper, 0.f);
    const float softness = c + dt * k;
    if (!(softness > 0.f)) {
        return;
    }
    // Implicit spring-damper as a soft constraint (stable for any stiffness): gamma is its
    // compliance, beta the share of the excess corrected this step.
    const float gamma = 1.f / (dt * softness);
    const float beta = dt * k / softness;
    float inverseMass = 0.f;
    if (dynamicA) {
        inverseMass += bodyA->computeImpulseDenominator(pointA, normal);
    }
    if (dynamicB) {
        inverseMass += bodyB->computeImpulseDenominator(pointB, normal);
    }
    const float closing = normal.dot(velocityB - velocityA);
    const float lambda = -(closing + beta / dt * excess) / (inverseMass + gamma);
    const btVector3 impulse = normal * lambda;
    if (dynamicB) {
        bodyB->activate(true);
        bodyB->applyImpulse(impulse, pointB - bodyB->getCenterOfMassPosition());
    }
    if (dynamicA) {
        bodyA->activate(true);
        bodyA->applyImpulse(-impulse, pointA - bodyA->getCenterOfMassPosition());
    }
}

} // namespace engine
