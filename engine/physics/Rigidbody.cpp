// Rigidbody: its properties, velocities, forces and poses over its Bullet body, and the world's
// operations that set a body's kind (dynamic or kinematic), mass and pose.
#include "engine/physics/Rigidbody.h"

#include "PhysicsInternal.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

using namespace detail;

namespace {
// Holds a body's settings in the component and passes them on to a Bullet body while a record
// exists, which is from joining the world to leaving it. Without a record the setters just store
// values, and velocities and forces have no effect. Forces gather in the record's pending changes,
// while velocities and teleports go to Bullet directly. On the world's side, RecomputeMass derives
// the centre of mass, inertia and mass frame from the colliders, ApplyBodyKind hands mass, flags,
// gravity and frozen axes to Bullet, and TeleportBody places the body using that mass frame, so a
// changed frame has to reach all three.
constexpr float kMinMass = 1e-7f;
// Bullet reads an inertia of zero about an axis as one that cannot turn, so components are kept
// above it.
constexpr float kMinInertia = 1e-7f;

// Reads three neighbouring bits as x, y and z, where a set bit freezes the axis with a factor of
// 0. With firstBit 1 and bits 0b100, only y is frozen and the result is (1, 0, 1).
btVector3 FreeAxes(RigidbodyConstraints constraints, int firstBit) {
    const auto bits = static_cast<uint32_t>(constraints);
    return btVector3((bits >> firstBit) & 1u ? 0.f : 1.f, (bits >> (firstBit + 1)) & 1u ? 0.f : 1.f,
                     (bits >> (firstBit + 2)) & 1u ? 0.f : 1.f);
}
} // namespace

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("m_mass", &Rigidbody::m_mass)
        .Field("m_drag", &Rigidbody::m_drag)
        .Field("m_angularDrag", &Rigidbody::m_angularDrag)
        .Field("m_useGravity", &Rigidbody::m_useGravity)
        .Field("m_isKinematic", &Rigidbody::m_isKinematic)
        .Field("m_constraints", &Rigidbody::m_constraints);
}

// Covers a component destroyed while it still has a record, which would otherwise leave the world
// with a record of a dead component.
Rigidbody::~Rigidbody() {
    if (m_record) {
        m_record->world->RemoveBody(*this);
    }
}

void Rigidbody::OnEnable() {
    // SetSimulated(false) keeps the body out of the world even when the component is enabled
    // again.
    if (!m_simulated) {
        return;
    }
    if (PhysicsWorld* world = WorldToJoin(*this, "is not simulated")) {
        world->AddBody(*this);
    }
}

void Rigidbody::OnDisable() {
    if (m_record) {
        m_record->world->RemoveBody(*this);
    }
}

void Rigidbody::SetSimulated(bool simulated) {
    if (simulated == m_simulated) {
        return;
    }
    // Has to be stored before OnEnable runs, which returns early while it is false.
    m_simulated = simulated;
    if (!simulated) {
        // Reuses the enable and disable paths, so the body joins or leaves the world just as it
        // would with its component. On an inactive object only the flag changes.
        OnDisable();
    } else if (GetGameObject().ActiveInHierarchy()) {
        OnEnable();
    }
}

// ---------------------------------------------------------------------------------------------
// Properties.

void Rigidbody::SetMass(float mass) {
    // AddForce divides by the mass, so zero and negative values are raised to the minimum.
    m_mass = std::max(mass, kMinMass);
    if (m_record) {
        // The inertia depends on the mass as well, so the whole distribution is rebuilt rather
        // than the mass alone.
        m_record->world->RebuildCompound(*m_record);
    }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (m_isKinematic == kinematic) {
        return;
    }
    m_isKinematic = kinematic;
    if (!m_record) {
        return;
    }
    BodyRecord& r = *m_record;
    // Forces gathered before the switch belong to the old kind and must not act on the new one.
    r.pendingLinear.setZero();
    r.pendingAngular.setZero();
    r.body->setLinearVelocity(btVector3(0, 0, 0));
    r.body->setAngularVelocity(btVector3(0, 0, 0));
    // Reads m_isKinematic, so it follows the assignment above.
    r.world->ApplyBodyKind(r);
    // The body keeps its pose (the transform's, which a kinematic body followed and a dynamic one
    // wrote), and a body made dynamic starts from rest.
    r.world->TeleportBody(r, GetTransform().Position(), GetTransform().Rotation());
    // Comes last so that the body enters Bullet again with its new flags and pose.
    r.world->RefreshBodyInBullet(r);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    if (m_record) {
        m_record->world->ApplyBodyKind(*m_record);
    }
}

void Rigidbody::SetDrag(float drag) {
    m_drag = std::max(drag, 0.f);
    if (m_record) {
        // Bullet's damping is not touched here; the negative step only marks the record's damping
        // as out of date.
        m_record->dampingStep = -1.f;
    }
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    m_angularDrag = std::max(angularDrag, 0.f);
    if (m_record) {
        m_record->dampingStep = -1.f;
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    m_constraints = constraints;
    if (m_record) {
        m_record->world->ApplyBodyKind(*m_record);
    }
}

// ---------------------------------------------------------------------------------------------
// Velocities and forces.

Vector3 Rigidbody::Velocity() const {
    // Changes queued by AddForce are not included while they are still pending.
    return m_record ? FromBt(m_record->body->getLinearVelocity()) : Vector3(0.f);
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!m_record || m_isKinematic) {
        return;
    }
    // Takes effect at once, unlike AddForce. The linear factor drops the components along frozen
    // axes.
    m_record->body->setLinearVelocity(ToBt(velocity) * m_record->body->getLinearFactor());
    // Setting zero does not wake a sleeping body, so code that keeps a body still may call this
    // repeatedly.
    if (velocity != Vector3(0.f)) {
        m_record->body->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    // Bullet works in radians per second, the component in degrees per second.
    return m_record ? FromBt(m_record->body->getAngularVelocity()) * Mathf::kRad2Deg : Vector3(0.f);
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    if (!m_record || m_isKinematic) {
        return;
    }
    m_record->body->setAngularVelocity(ToBt(degreesPerSecond * Mathf::kDeg2Rad) *
                                       m_record->body->getAngularFactor());
    if (degreesPerSecond != Vector3(0.f)) {
        m_record->body->activate(true);
    }
}

// Turns each mode into a velocity change and adds it to the pending sum, so several calls before a
// step add up. With mass 2 and a step of 0.02, a Force of 10 adds 0.1 and an Impulse of 10 adds 5;
// the other two modes ignore the mass.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!m_record || m_isKinematic) {
        return;
    }
    const float dt = Time::FixedDeltaTime();
    Vector3 change(0.f);
    switch (mode) {
    case ForceMode::Force:
        change = force * dt / m_mass;
        break;
    case ForceMode::Acceleration:
        change = force * dt;
        break;
    case ForceMode::Impulse:
        change = force / m_mass;
        break;
    case ForceMode::VelocityChange:
        change = force;
        break;
    }
    m_record->pendingLinear += ToBt(change);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!m_record || m_isKinematic) {
        return;
    }
    const float dt = Time::FixedDeltaTime();
    // Taken in world space, so the same torque can turn a body differently depending on its
    // orientation.
    const btMatrix3x3& inverseInertia = m_record->body->getInvInertiaTensorWorld();
    btVector3 change(0, 0, 0);
    switch (mode) {
    case ForceMode::Force:
        // Force and Impulse are true torques and get no degree conversion; the inverse inertia
        // already yields radians.
        change = inverseInertia * ToBt(torque) * dt;
        break;
    case ForceMode::Impulse:
        change = inverseInertia * ToBt(torque);
        break;
    // These two name an angular acceleration (degrees per second squared) and a change of the
    // angular velocity (degrees per second), like the angular velocity itself.
    case ForceMode::Acceleration:
        // 90 degrees per second squared over a step of 0.02 adds 1.8 degrees per second, about
        // 0.031 radians.
        change = ToBt(torque * Mathf::kDeg2Rad) * dt;
        break;
    case ForceMode::VelocityChange:
        change = ToBt(torque * Mathf::kDeg2Rad);
        break;
    }
    m_record->pendingAngular += change;
}

bool Rigidbody::IsSleeping() const {
    // A kinematic body never counts as sleeping, since ApplyBodyKind keeps it from being
    // deactivated.
    return m_record && !m_isKinematic && m_record->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (m_record && !m_isKinematic) {
        m_record->body->activate(true);
    }
}

void Rigidbody::Sleep() {
    if (m_record && !m_isKinematic) {
        // Velocities are cleared so that the body does not resume its old motion when something
        // wakes it.
        m_record->body->setLinearVelocity(btVector3(0, 0, 0));
        m_record->body->setAngularVelocity(btVector3(0, 0, 0));
        m_record->body->setActivationState(ISLAND_SLEEPING);
    }
}

// ---------------------------------------------------------------------------------------------
// Poses.

// Between steps the transform is the pose: the simulation wrote it after the last step, and a
// move by the program since (of the object or an ancestor) places the body there at the next one.
Vector3 Rigidbody::Position() const {
    return GetTransform().Position();
}

Quaternion Rigidbody::Rotation() const {
    return GetTransform().Rotation();
}

void Rigidbody::SetPosition(const Vector3& position) {
    Transform& t = GetTransform();
    t.SetPosition(position);
    if (m_record) {
        // Moves the Bullet body right away, so a ray cast before the next step already meets it at
        // the new place. MovePosition only writes the transform.
        m_record->world->TeleportBody(*m_record, position, t.Rotation());
    }
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    Transform& t = GetTransform();
    t.SetRotation(rotation);
    if (m_record) {
        m_record->world->TeleportBody(*m_record, t.Position(), t.Rotation());
    }
}

// Writing the transform is the whole move: a kinematic body sweeps to it in the next step, a
// dynamic one is placed there.
void Rigidbody::MovePosition(const Vector3& position) {
    GetTransform().SetPosition(position);
}
void Rigidbody::MoveRotation(const Quaternion& rotation) {
    GetTransform().SetRotation(rotation);
}

// ---------------------------------------------------------------------------------------------
// Mass distribution.

void Rigidbody::SetCenterOfMass(const Vector3& localCenter) {
    m_centerOfMass = localCenter;
    // Turning the automatic mode off first makes RecomputeMass keep the given centre instead of
    // overwriting it.
    m_autoCenterOfMass = false;
    if (m_record) {
        m_record->world->RebuildCompound(*m_record);
    }
}

void Rigidbody::ResetCenterOfMass() {
    m_autoCenterOfMass = true;
    if (m_record) {
        // The stored centre stays as it was until a rebuild works it out, so without a record the
        // old value remains for now.
        m_record->world->RebuildCompound(*m_record);
    }
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    if (m_record) {
        return FromBt(m_record->body->getCenterOfMassPosition());
    }
    // Rotates and shifts the local centre without applying the transform's scale, as the mass
    // frame does in TeleportBody.
    return GetTransform().Position() + GetTransform().Rotation() * m_centerOfMass;
}

void Rigidbody::SetInertiaTensor(const Vector3& inertia) {
    m_inertiaTensor = glm::max(inertia, Vector3(kMinInertia));
    m_autoInertiaTensor = false;
    if (m_record) {
        // No collider has to move for a new tensor, so passing the mass properties on is enough.
        // Going back to automatic needs the colliders and thus a full rebuild.
        m_record->world->ApplyBodyKind(*m_record);
    }
}

void Rigidbody::ResetInertiaTensor() {
    m_autoInertiaTensor = true;
    if (m_record) {
        m_record->world->RebuildCompound(*m_record);
    }
}

// ---------------------------------------------------------------------------------------------
// The world's side.

void PhysicsWorld::ApplyBodyKind(BodyRecord& r) {
    Rigidbody& rb = *r.component;
    btRigidBody& body = *r.body;
    r.kinematic = rb.m_isKinematic;
    // Both kind bits are cleared first, so switching either way leaves none behind from the
    // previous kind.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (rb.m_isKinematic) {
        body.setMassProps(0.f, btVector3(0, 0, 0));
        // setMassProps marks a massless body static; a kinematic body is moved, not static.
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Its motion comes from the transform, so Bullet must not put it to sleep for lack of
        // velocity.
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setGravity(btVector3(0, 0, 0));
    } else {
        body.setMassProps(std::max(rb.m_mass, kMinMass), ToBt(rb.m_inertiaTensor));
        body.setCollisionFlags(flags);
        // Only the state set for kinematic bodies is replaced, so a sleeping dynamic body stays
        // asleep when just a property changes. Bullet ignores a plain setActivationState in this
        // state, hence the forced one.
        if (body.getActivationState() == DISABLE_DEACTIVATION) {
            body.forceActivationState(ACTIVE_TAG);
        }
        body.setDeactivationTime(0.f);
        // Follows setMassProps because Bullet turns the acceleration into a force with the mass it
        // holds at that moment.
        body.setGravity(rb.m_useGravity ? ToBt(m_impl->gravity) : btVector3(0, 0, 0));
    }
    // Bits 1 to 3 freeze movement along x, y and z, and bits 4 to 6 freeze rotation about them.
    body.setLinearFactor(FreeAxes(rb.m_constraints, 1));
    body.setAngularFactor(FreeAxes(rb.m_constraints, 4));
    // Refreshes the world-space inverse inertia, which AddTorque reads and which would otherwise
    // still reflect the old tensor.
    body.updateInertiaTensor();
}

void PhysicsWorld::RefreshBodyInBullet(BodyRecord& r) {
    if (!r.inBullet) {
        return;
    }
    // Removing and adding again drops the body's pairs, so the pair filter judges it anew.
    Impl& w = *m_impl;
    w.world.removeRigidBody(r.body);
    w.AddToBullet(*r.body, r.layer);
}

void PhysicsWorld::TeleportBody(BodyRecord& r, const Vector3& position, const Quaternion& rotation) {
    // Bullet places a body by its centre of mass. An unrotated object at (0,2,0) with its centre
    // at (0,0.5,0) gets a body at (0,2.5,0).
    const btTransform pose = ToBt(position, rotation) * r.massFrame;
    r.body->setWorldTransform(pose);
    // Without a previous pose to derive from, the jump gives a kinematic body no velocity.
    r.body->setInterpolationWorldTransform(pose);
    if (r.inBullet) {
        if (!r.component->m_isKinematic) {
            // A sleeping body moved into the air would otherwise hang there.
            r.body->activate(true);
        }
        // Keeps the broadphase bounds at the new pose, which ray casts walk before any step has
        // run.
        m_impl->world.updateSingleAabb(r.body);
    }
    r.RememberTransform();
}

// Relies on r.solids and the compound's children having the same order and count. The results are
// stored in the component and the mass frame; Bullet receives the inertia only through
// ApplyBodyKind.
void PhysicsWorld::RecomputeMass(BodyRecord& r) {
    Impl& w = *m_impl;
    Rigidbody& rb = *r.component;
    btCompoundShape& compound = *r.compound;
    const int children = compound.getNumChildShapes();
    const float mass = std::max(rb.m_mass, kMinMass);
    btTransform principal = btTransform::getIdentity();
    // A mass of 6 gives an inertia of 1 about each axis.
    btVector3 inertia = btVector3(1, 1, 1) * (mass / 6.f); // a unit cube's, for a body without colliders
    if (children > 0) {
        // The compound's children are in the object's frame here; mass is shared by volume.
        float totalVolume = 0.f;
        for (const ColliderRecord* s : r.solids) {
            totalVolume += s->volume;
        }
        w.massScratch.resize(static_cast<size_t>(children));
        for (int i = 0; i < children; ++i) {
            // Volumes of 1 and 3 with a mass of 8 give shares of 2 and 6. If the volumes add up to
            // zero, the children share the mass equally.
            const float share =
                totalVolume > 0.f ? r.solids[static_cast<size_t>(i)]->volume / totalVolume : 1.f / children;
            w.massScratch[static_cast<size_t>(i)] = mass * share;
        }
        // Restore the object-frame placement first (a previous mass frame may have shifted them).
        for (int i = 0; i < children; ++i) {
            compound.updateChildTransform(i, r.solids[static_cast<size_t>(i)]->childInObject, false);
        }
        // Yields the centre of mass as the origin of principal, the axes about which the inertia
        // is diagonal as its basis, and the inertia about them.
        compound.calculatePrincipalAxisTransform(w.massScratch.data(), principal, inertia);
    }
    if (rb.m_autoCenterOfMass) {
        rb.m_centerOfMass = FromBt(principal.getOrigin());
    }
    r.massFrame.setOrigin(ToBt(rb.m_centerOfMass));
    // With an inertia set by hand the frame keeps its present axes, and the given values apply
    // about those.
    if (rb.m_autoInertiaTensor) {
        rb.m_inertiaTensor = glm::max(FromBt(inertia), Vector3(kMinInertia));
        r.massFrame.setBasis(principal.getBasis());
    }
    // Bullet expects the centre of mass at the compound's origin, so the children shift the
    // opposite way: with the centre at (0,0.25,0) and no rotation, a child at (0,1,0) moves to
    // (0,0.75,0).
    const btTransform inverse = r.massFrame.inverse();
    for (int i = 0; i < children; ++i) {
        // The compound's bounds are recalculated only with the last child, once all are in place.
        compound.updateChildTransform(i, inverse * r.solids[static_cast<size_t>(i)]->childInObject,
                                      i == children - 1);
    }
}

} // namespace engine
