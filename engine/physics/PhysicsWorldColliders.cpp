// PhysicsWorld, colliders: colliders entering and leaving the world, finding the body they belong to
// (their home), their Bullet shapes, and their moves, re-parenting and layer changes brought into
// Bullet before the step.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace engine {

using namespace detail;

namespace {

// Folds the addresses of the object and of each ancestor, nearest first, into one number, so a
// re-parenting anywhere above shows up as a changed value. Rehome stores it and SyncColliders
// compares it for colliders that moved. A change says only that the chain differs; Rehome then
// finds out whether the body does.
uint64_t ChainSignature(const GameObject* object) {
    uint64_t hash = 1469598103934665603ull;
    for (const GameObject* o = object; o; o = o->Parent()) {
        hash = (hash ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o))) * 1099511628211ull;
    }
    return hash;
}

} // namespace

// Only fills in a record; the shape and the Bullet object come later, from RebuildShape and
// Rehome.
void PhysicsWorld::AddCollider(Collider& collider) {
    Impl& w = *m_impl;
    // The record is held by raw pointer from here until RemoveCollider hands it back to
    // spareColliders. It is reset first because a spare one still carries its last collider's
    // state.
    ColliderRecord* r = w.spareColliders.Take().release();
    *r = ColliderRecord();
    r->world = this;
    r->component = &collider;
    r->slot = collider.InstanceSlot();
    r->object = &collider.GetGameObject();
    r->transform = &collider.GetTransform();
    r->trigger = collider.IsTrigger();
    r->layer = r->object->Layer();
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
    // Pairs end first, while the record still has its home and shape.
    const size_t firstExit = w.contacts.EndPairsOf(*r, reportExits);
    DetachHome(*r);
    if (r->shape) {
        // Retired rather than deleted: the owner's compound, or the body itself, can still point
        // at this shape until RebuildCompound runs.
        w.retiredShapes.push_back(r->shape);
    }
    SwapRemove(w.colliders, *r);
    collider.m_record = nullptr;
    w.spareColliders.Keep(r);
    // Comes last, so that hooks run when the collider has already left the list; a repeated
    // removal from one of them returns at the null check above.
    w.contacts.DeliverRemovalExits(firstExit);
}

// Undoes whichever home the collider has, its own Bullet object or a place in a body's lists, and
// keeps the shape. RemoveBody's loops rely on the erase here to shrink those lists. It does not
// mark homeDirty; a caller that wants a new home does.
void PhysicsWorld::DetachHome(ColliderRecord& r) {
    Impl& w = *m_impl;
    if (r.own) {
        if (r.own->getBroadphaseHandle()) {
            w.world.removeCollisionObject(r.own);
            w.contactsStale = true;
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
    // Solids of a body never get here, so an owner means a trigger carried by that body.
    int flags = r.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object->setCollisionFlags(flags);
    // Colliders carried by a body move every step and must meet sleeping static triggers; static
    // ones rest, so that pairs where the other side sleeps too cost nothing.
    object->forceActivationState(r.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    object->setWorldTransform(WorldPose(*r.transform) * r.shapeOffset);
    r.layer = r.object->Layer();
    w.AddToBullet(*object, r.layer);
    r.own = object;
}

void PhysicsWorld::Rehome(ColliderRecord& r) {
    Impl& w = *m_impl;
    BodyRecord* owner = nullptr;
    // Starts at the collider's own object, so a body there wins over one on a parent. Rigidbodies
    // without a record are not in the world and are passed over.
    for (GameObject* o = r.object; o && !owner; o = o->Parent()) {
        if (auto* rb = o->GetComponent<Rigidbody>(); rb && rb->m_record) {
            owner = rb->m_record;
        }
    }
    const bool trigger = r.component->IsTrigger();
    // Refreshed before the early return, so that an unchanged home also counts as checked.
    r.homeDirty = false;
    r.chainSignature = ChainSignature(r.object);
    r.version = r.transform->Version();
    // homed tells a static collider, whose owner is null, from one not placed yet. DetachHome
    // clears it, so after RebuildShape this test fails and the new shape gets placed.
    if (r.homed && owner == r.owner && trigger == r.trigger) {
        return;
    }
    DetachHome(r);
    r.owner = owner;
    r.trigger = trigger;
    // Set even without a shape. Such a collider has an owner but is in neither of its lists, which
    // is why RemoveBody also searches all colliders.
    r.homed = true;
    w.structureDirty = true;
    if (!r.shape) {
        return; // knows its body, but has nothing to collide with
    }
    // Triggers and static colliders get their own object; a solid under a body becomes a child of
    // its compound instead.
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
    // The scale is built into the shape, so SyncColliders compares against this value and rebuilds
    // when it changes.
    r.bakedScale = r.transform->LossyScale();
    r.meshVersion = r.desc.mesh ? r.desc.mesh->Version() : 0;
    r.shape = BuildShape(r.desc, r.bakedScale, r.shapeOffset, r.volume);
    // Warns once per failure; a later shape that builds re-arms the warning.
    if (!r.shape && !r.warnedNoShape) {
        Debug::LogWarning(
            "MeshCollider on '" + r.object->Name() +
            "' has no usable mesh (it needs vertices spanning a volume); it collides with nothing");
        r.warnedNoShape = true;
    } else if (r.shape) {
        r.warnedNoShape = false;
    }
    r.shapeDirty = false;
    r.homeDirty = true;
    w.structureDirty = true;
}

void PhysicsWorld::SyncColliders() {
    Impl& w = *m_impl;
    // A body came or went, so the nearest body of any collider may be another one now.
    if (w.homesDirty) {
        for (ColliderRecord* r : w.colliders) {
            r->homeDirty = true;
        }
        w.homesDirty = false;
    }
    const bool layersChanged = w.LayersMayHaveChanged();
    for (size_t i = 0; i < w.colliders.size(); ++i) {
        ColliderRecord& r = *w.colliders[i];
        const uint64_t version = r.transform->Version();
        const bool moved = version != r.version;
        // Convex meshes are never skipped here, because a changed mesh does not alter the
        // transform's version.
        if (!moved && !layersChanged && !r.homeDirty && !r.shapeDirty &&
            r.desc.kind != ColliderShape::Kind::ConvexMesh) {
            continue; // the usual collider: nothing about it changed (SetIsTrigger marks its record)
        }
        Collider& c = *r.component;
        if (r.desc.kind == ColliderShape::Kind::ConvexMesh) {
            const Mesh* mesh = static_cast<const MeshCollider&>(c).GetMesh().get();
            if (mesh != r.desc.mesh || (mesh && mesh->Version() != r.meshVersion)) {
                r.shapeDirty = true;
            }
        }
        if (moved) {
            if (ChainSignature(r.object) != r.chainSignature) {
                r.homeDirty = true; // re-parented: the nearest body may have changed
            }
            if (r.transform->LossyScale() != r.bakedScale) {
                r.shapeDirty = true;
            }
        }
        const int layer = layersChanged ? r.object->Layer() : r.layer;
        if (layer != r.layer) {
            r.layer = layer;
            if (r.own) {
                // The layer is passed to Bullet when an object is added, so a change means taking
                // it out and adding it again.
                w.world.removeCollisionObject(r.own);
                w.AddToBullet(*r.own, layer);
            }
        }
        // Shape before home: RebuildShape detaches the collider and sets homeDirty, and the Rehome
        // below puts it back in the same pass.
        if (r.shapeDirty) {
            RebuildShape(r);
        }
        if (r.homeDirty) {
            Rehome(r);
        } else if (moved) {
            if (r.own) {
                r.own->setWorldTransform(WorldPose(*r.transform) * r.shapeOffset);
                // Refreshes the broadphase box, which CheckBounds reads, to match the new pose.
                w.world.updateSingleAabb(r.own);
                // A static collider moved by the program stays asleep, and so may its pairs.
                w.contactsStale = w.contactsStale || !r.own->isActive();
            } else if (r.owner && r.object != r.owner->object) {
                // Moving with the body also changes the version, so the pose relative to the body
                // decides. Unrotated, with no shape offset, a body at x = 5 and a child at x = 6
                // give 1; at 7 and 8 it is still 1, and the compound stays as it is.
                const btTransform inObject =
                    WorldPose(*r.owner->transform).inverse() * WorldPose(*r.transform) * r.shapeOffset;
                if (!SameTransform(inObject, r.childInObject)) {
                    r.owner->compoundDirty = true;
                    w.structureDirty = true;
                }
            }
        }
        r.version = version;
    }
}

} // namespace engine
