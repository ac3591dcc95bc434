// PhysicsWorld, joints: joints entering and leaving the world, connecting them to their bodies in
// Bullet (cone-twist constraints for character joints), and the spring joint's impulse each step.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace detail;

// Keeps joint records in step with their bodies and turns each into something Bullet can simulate.
// AddJoint only makes the record; SyncJoints later decides whether both ends are ready, drops a
// connection whose ends changed, makes a new one through ConnectJoint and then runs the springs. A
// character joint becomes a Bullet constraint, while a spring has none and gets an impulse from
// ApplySpring on each sync with a positive time step. The JointRecord carries the state between
// calls: the bodies it was connected to, the anchors, the constraint and the dirty flag. Whatever
// ConnectJoint sets up, DisconnectJoint undoes, so it must run before a record is deleted.
void PhysicsWorld::AddJoint(Joint& joint) {
    Impl& w = *m_impl;
    auto* r = new JointRecord();
    r->world = this;
    r->component = &joint;
    r->kind =
        dynamic_cast<CharacterJoint*>(&joint) ? JointRecord::Kind::Character : JointRecord::Kind::Spring;
    r->ownBody = joint.GetGameObject().GetComponent<Rigidbody>();
    r->index = static_cast<int>(w.joints.size());
    w.joints.push_back(r);
    joint.m_record = r;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    Impl& w = *m_impl;
    JointRecord* r = joint.m_record;
    // A joint without a record has nothing to undo, so a second call does nothing.
    if (!r) {
        return;
    }
    // The connection goes first: the record is the only holder of the constraint, which deleting
    // the record alone would leave in the Bullet world.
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
        // The owner's Rigidbody is looked up again only when the world's joint flag is set;
        // otherwise the reference kept in the record serves.
        if (w.jointsDirty) {
            r->ownBody = j.GetGameObject().GetComponent<Rigidbody>();
        }
        Rigidbody* own = r->ownBody.Get();
        BodyRecord* a = own ? own->m_record : nullptr;
        Rigidbody* connected = j.m_connectedBody.Get();
        BodyRecord* b = connected ? connected->m_record : nullptr;
        // No connected body means the joint hangs from the world, but a connected body that has no
        // record or is not in Bullet makes the joint wait instead. A joint from a body to itself
        // is refused.
        const bool wanted = a && a->inBullet && (!connected || (b && b->inBullet)) && a != b;
        // Compares against the bodies used at connection time, so a changed end or a dirty joint
        // is taken down here and, if still wanted, rebuilt further down in the same pass.
        if (r->connected && (r->dirty || a != r->a || b != r->b || !wanted)) {
            DisconnectJoint(*r);
        }
        if (!own && !r->warnedNoBody) {
            Debug::LogError(std::string(j.GetType().name) + " on '" + j.GetGameObject().Name() +
                            "' needs a Rigidbody on its object; it holds nothing");
            r->warnedNoBody = true;
        }
        if (!r->connected && wanted) {
            ConnectJoint(*r);
        }
        // ApplySpring divides by dt, so a zero step must not reach it.
        if (r->connected && r->kind == JointRecord::Kind::Spring && dt > 0.f) {
            ApplySpring(*r, dt);
        }
    }
    w.jointsDirty = false;
}

// Requires what SyncJoints checked as wanted: the own body has a record, which is dereferenced
// here without a test.
void PhysicsWorld::ConnectJoint(JointRecord& r) {
    Impl& w = *m_impl;
    Joint& j = *r.component;
    BodyRecord* a = r.ownBody.Get()->m_record;
    Rigidbody* connected = j.m_connectedBody.Get();
    BodyRecord* b = connected ? connected->m_record : nullptr;
    const Vector3 anchorWorld = a->transform->TransformPoint(j.m_anchor);
    // The automatic anchor is worked out once per connected body. A rebuild with the same body
    // keeps it; deriving it again from the current poses would take a stretched joint as its new
    // rest state.
    if (j.m_autoConfigureConnectedAnchor && (!r.configuredOnce || r.configuredFor.Get() != connected)) {
        j.m_connectedAnchor = b ? b->transform->InverseTransformPoint(anchorWorld) : anchorWorld;
        r.configuredFor = connected;
        r.configuredOnce = true;
    }
    // Without a connected body the connected anchor is already a world position.
    const Vector3 connectedWorld =
        b ? b->transform->TransformPoint(j.m_connectedAnchor) : j.m_connectedAnchor;
    // Bullet's poses sit at the centre of mass, not at the object's origin, so anchors go through
    // world space rather than being used as local points directly.
    const btTransform bodyA = a->body->getWorldTransform();
    const btTransform bodyB = b ? b->body->getWorldTransform() : btTransform::getIdentity();
    if (r.kind == JointRecord::Kind::Spring) {
        // Stored in body space so that ApplySpring can find the anchors again from the current
        // poses. With no second body the identity leaves anchorB in world space.
        r.anchorA = bodyA.inverse() * ToBt(anchorWorld);
        r.anchorB = bodyB.inverse() * ToBt(connectedWorld);
        // A spring has no constraint to carry Bullet's option for linked bodies, so the pair is
        // switched off on both bodies by hand.
        if (b && !j.m_enableCollision) {
            a->body->setIgnoreCollisionCheck(b->body, true);
            b->body->setIgnoreCollisionCheck(a->body, true);
            // Drop the contacts they may have already: Bullet stops refreshing them.
            w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(a->body->getBroadphaseHandle(),
                                                                        &w.dispatcher);
            // Bullet's pairs changed behind any resting pair kept from the last step.
            w.contactsStale = true;
            // Tells DisconnectJoint that this joint switched the pair off and must switch it on
            // again.
            r.ignoringCollision = true;
        }
    } else {
        const auto& cj = static_cast<const CharacterJoint&>(j);
        Vector3 x = Vec3::Normalized(cj.m_axis);
        if (x == Vector3(0.f)) {
            x = Vec3::kRight;
        }
        // Removes the part of the swing axis that lies along x: with x (1,0,0) and a swing axis
        // (1,1,0), y becomes (0,1,0).
        Vector3 y = cj.m_swingAxis - x * glm::dot(cj.m_swingAxis, x);
        if (glm::dot(y, y) < 1e-8f) {
            // The swing axis was zero or parallel to x. Up is used in its place, or forward when x
            // is itself nearly vertical, since up would then leave almost nothing.
            y = std::fabs(x.y) < 0.9f ? Vec3::kUp - x * x.y : Vec3::kForward - x * x.z;
        }
        y = Vec3::Normalized(y);
        const Vector3 z = glm::cross(x, y);
        // The constructor takes rows, so this order places x, y and z in the columns.
        const btMatrix3x3 localAxes(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        const btMatrix3x3 worldAxes = btMatrix3x3(ToBt(a->transform->Rotation())) * localAxes;
        // Bullet's twist limit is symmetric: centre it on the middle of [low, high].
        const float low = std::min(cj.m_lowTwistLimit, cj.m_highTwistLimit);
        const float high = std::max(cj.m_lowTwistLimit, cj.m_highTwistLimit);
        // For limits of -20 and 70 the middle is 25 and the half span 45 degrees.
        const float middle = (low + high) * 0.5f * Mathf::kDeg2Rad;
        const float halfSpan = (high - low) * 0.5f * Mathf::kDeg2Rad;
        const btTransform twistOffset(btQuaternion(btVector3(1, 0, 0), middle));
        // Only frame A gets the twist offset; on both frames it would cancel out.
        const btTransform frameA = bodyA.inverse() * btTransform(worldAxes, ToBt(anchorWorld)) * twistOffset;
        // Sharing worldAxes with frame A makes the relative pose at connection time the zero from
        // which swing is measured.
        const btTransform frameB = bodyB.inverse() * btTransform(worldAxes, ToBt(connectedWorld));
        btRigidBody& bodyOfB = b ? *b->body : btTypedConstraint::getFixedBody();
        auto* constraint = new btConeTwistConstraint(*a->body, bodyOfB, frameA, frameB);
        // Bullet's swing span 1 turns about the frame's z axis and span 2 about its y axis (the swing axis).
        constraint->setLimit(std::max(cj.m_swing2Limit, 0.f) * Mathf::kDeg2Rad,
                             std::max(cj.m_swing1Limit, 0.f) * Mathf::kDeg2Rad, halfSpan);
        // Bullet's second argument disables collisions between the linked bodies, hence the
        // negation.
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
    // A spring tied to the world never sets the flag, as there is no pair to restore.
    if (r.ignoringCollision && r.a && r.b) {
        r.a->body->setIgnoreCollisionCheck(r.b->body, false);
        r.b->body->setIgnoreCollisionCheck(r.a->body, false);
    }
    r.ignoringCollision = false;
    r.connected = false;
    r.a = nullptr;
    r.b = nullptr;
}

// Treats the spring as a single constraint along the line between the anchors, solved once per
// call, and does nothing while the distance lies within the allowed range.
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
    // Raising the maximum to the minimum keeps the range valid. With 1 and 3, a distance of 4
    // gives an excess of 1, 0.5 gives -0.5, and 2 needs no force.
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
        // Counting gravity now lets the impulse oppose the weight in the same step; the linear
        // factor leaves it out along frozen axes.
        return body->getVelocityInLocalPoint(arm) + body->getGravity() * body->getLinearFactor() * dt;
    };
    const btVector3 velocityA = pointVelocity(bodyA, pointA);
    const btVector3 velocityB = bodyB ? pointVelocity(bodyB, pointB) : btVector3(0, 0, 0);
    // A side that is not dynamic counts as asleep, so a moving kinematic end is caught separately
    // by driven.
    const bool asleep = (!dynamicA || bodyA->getActivationState() == ISLAND_SLEEPING) &&
                        (!dynamicB || bodyB->getActivationState() == ISLAND_SLEEPING);
    const bool driven =
        (!dynamicA && velocityA.length2() > 1e-8f) || (bodyB && !dynamicB && velocityB.length2() > 1e-8f);
    if (asleep && !driven && std::fabs(excess) < spring.m_tolerance) {
        return; // resting at its equilibrium: let it sleep
    }
    // Anchors that coincide give no direction, so up stands in and the division by zero is
    // avoided.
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
    // With dt 0.02, k 100 and c 3, softness is 5, gamma 10 and beta 0.4.
    const float beta = dt * k / softness;
    // Sides that are not dynamic add nothing, as if their mass were infinite.
    float inverseMass = 0.f;
    if (dynamicA) {
        inverseMass += bodyA->computeImpulseDenominator(pointA, normal);
    }
    if (dynamicB) {
        inverseMass += bodyB->computeImpulseDenominator(pointB, normal);
    }
    // Positive when the anchors move apart, because normal points from A to B.
    const float closing = normal.dot(velocityB - velocityA);
    // Continuing those numbers with an inverse mass of 1, an excess of 0.5 and no relative
    // velocity, lambda is -(0.4 / 0.02 * 0.5) / 11, about -0.91: B is pulled towards A.
    const float lambda = -(closing + beta / dt * excess) / (inverseMass + gamma);
    const btVector3 impulse = normal * lambda;
    if (dynamicB) {
        // Woken first, since Bullet does not move a sleeping body whatever its velocity.
        bodyB->activate(true);
        bodyB->applyImpulse(impulse, pointB - bodyB->getCenterOfMassPosition());
    }
    if (dynamicA) {
        bodyA->activate(true);
        bodyA->applyImpulse(-impulse, pointA - bodyA->getCenterOfMassPosition());
    }
}

} // namespace engine
