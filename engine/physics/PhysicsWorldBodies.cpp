// PhysicsWorld, bodies: Rigidbodies entering and leaving the world, their poses, forces and
// compound shapes brought into Bullet before the step, and dynamic poses written back after it.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace detail;

namespace {

/// Below these speeds (world units and radians per second) for the sleep delay (PhysicsWorld.cpp), a
/// body falls asleep.
constexpr float kPhysicsLinearSleepThreshold = 0.1f;
constexpr float kPhysicsAngularSleepThreshold = 0.1f;
constexpr size_t kSolidsReserved = 4;

int DepthOf(const GameObject* object) {
    int depth = 0;
    for (const GameObject* o = object->Parent(); o; o = o->Parent()) {
        ++depth;
    }
    return depth;
}

} // namespace

void PhysicsWorld::AddBody(Rigidbody& rb) {
    Impl& w = *m_impl;
    BodyRecord* r = TakeSpareBody();
    r->world = this;
    r->component = &rb;
    r->object = &rb.GetGameObject();
    r->transform = &rb.GetTransform();
    r->compound = new btCompoundShape(false, 2); // no child tree: its queries would allocate
    if (!(rb.m_mass > 0.f)) {
        Debug::LogWarning("Rigidbody on '" + r->object->Name() + "' has mass " + std::to_string(rb.m_mass) +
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
    r->layer = r->object->Layer();
    r->depth = DepthOf(r->object);
    r->index = static_cast<int>(w.bodies.size());
    w.bodies.push_back(r);
    rb.m_record = r;
    ApplyBodyKind(*r);
    TeleportBody(*r, r->transform->Position(), r->transform->Rotation());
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
        w.contactsStale = true;
    }
    delete r->body;
    delete r->compound;
    SwapRemove(w.bodies, *r);
    rb.m_record = nullptr;
    w.spareBodies.Keep(r);
    w.homesDirty = w.structureDirty = w.orderDirty = w.jointsDirty = true;
}

BodyRecord* PhysicsWorld::TakeSpareBody() {
    std::unique_ptr<BodyRecord> r = m_impl->spareBodies.Take();
    // A record as new, with the room its lists had: a reused one seldom grows.
    std::vector<ColliderRecord*> solids = std::move(r->solids);
    std::vector<ColliderRecord*> triggers = std::move(r->triggers);
    *r = BodyRecord();
    solids.clear();
    triggers.clear();
    solids.reserve(kSolidsReserved);
    r->solids = std::move(solids);
    r->triggers = std::move(triggers);
    return r.release();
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
                t.LocalPosition() == r->localPosition && t.LocalRotation() == r->localRotation;
            TeleportBody(*r, t.Position(), t.Rotation());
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
        for (GameObject* o = r->object->Parent(); o; o = o->Parent()) {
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

void PhysicsWorld::SyncBodyStructure() {
    Impl& w = *m_impl;
    const bool layersChanged = w.LayersMayHaveChanged();
    if (!layersChanged && !w.structureDirty) {
        return; // no body was added, rebuilt or moved to another layer
    }
    for (BodyRecord* r : w.bodies) {
        const int layer = layersChanged ? r->object->Layer() : r->layer;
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
    // Colliders (SyncColliders) and bodies have both taken the layers in.
    w.layerChangesSeen = GameObject::LayerChangeCount();
}

void PhysicsWorld::ApplyBodyForces() {
    Impl& w = *m_impl;
    const float dt = Time::FixedDeltaTime();
    for (BodyRecord* r : w.bodies) {
        if (r->kinematic) {
            continue;
        }
        btRigidBody& body = *r->body;
        const bool pending = !r->pendingLinear.isZero() || !r->pendingAngular.isZero();
        if (!body.isActive() && !pending && r->dampingStep == dt) {
            r->impactVelocity = Vector3(0.f); // asleep: Bullet keeps it at rest
            continue;
        }
        Rigidbody& rb = *r->component;
        if (r->dampingStep != dt && dt > 0.f) {
            // drag d scales the velocity by 1 / (1 + d dt) per step; Bullet scales by (1 - b)^dt.
            auto toBullet = [dt](float drag) {
                const float perStep = 1.f / (1.f + std::max(drag, 0.f) * dt);
                return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
            };
            body.setDamping(toBullet(rb.Drag()), toBullet(rb.AngularDrag()));
            r->dampingStep = dt;
        }
        if (pending) {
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
    localPosition = transform->LocalPosition();
    localRotation = transform->LocalRotation();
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
        if (r->body->isActive()) {
            r->awakeStep = w.stepCount;
        } else if (r->depth == 0 || r->transform->Version() == r->version) {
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

} // namespace engine
