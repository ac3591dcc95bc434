// Collision: what a component's OnCollisionEnter receives about the other side of a new contact
// (see Physics.h for which pairs report). Plain data, valid only during the call.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point{0.f};   ///< world position, midway between the two surfaces
    Vector3 normal{0.f};  ///< unit, pointing from the other collider towards this one
    float separation = 0; ///< world units; negative while the surfaces overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;     ///< the other collider
    GameObject* gameObject = nullptr; ///< the other collider's object
    Rigidbody* rigidbody = nullptr;   ///< the body the other collider belongs to, or null (static)
    Transform* transform = nullptr;   ///< the other collider's transform
    /// Velocity of the other side minus this side's, in world units per second, at the moment of
    /// impact (before the step resolved the contact).
    Vector3 relativeVelocity{0.f};
    int contactCount = 0;
    ContactPoint contacts[kMaxContacts];

    const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

} // namespace engine
