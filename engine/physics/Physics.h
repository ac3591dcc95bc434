// Physics: the game-facing entry to rigid-body physics (ray casts, gravity) and the written rules of
// which pairs of colliders report trigger and collision callbacks. The simulation itself is the
// PhysicsWorld system (Bullet behind it); components are Rigidbody, the colliders and the joints.
//
// Who belongs to whom
//  - A collider belongs to the nearest Rigidbody on its own object or an ancestor (several colliders
//    under one body make a compound body). A collider with no Rigidbody above it is static.
//  - A body or collider takes part only while its object is active in the hierarchy (and, for a
//    collider, while it is enabled). Deactivated or destroyed, it leaves the world; reactivated, it
//    comes back, a body from rest.
//  - The solid colliders of one body collide on the layer of the body's own object; a trigger
//    collider and a static collider use the layer of their own object.
//
// Which pairs are considered at all
//  - Two layers meet only where the project's collision matrix says so
//    (ProjectSettings::layerCollisionMasks); a pair the matrix separates neither collides nor triggers.
//  - Colliders of the same body never pair with each other; two static colliders never pair.
//  - Bodies connected by a joint do not collide unless the joint's m_enableCollision is set.
//
// Trigger callbacks (OnTriggerEnter / OnTriggerExit)
//  - For every pair where at least one collider is a trigger and at least one side belongs to a
//    Rigidbody (dynamic or kinematic): a kinematic runner meets static and kinematic triggers.
//  - Both sides get them, each with the other side's collider as argument.
//  - A pair enters once, when the volumes first overlap, and exits once, when they no longer touch.
//    Each side that heard the enter hears exactly one exit.
//  - A collider that is destroyed, disabled or deactivated while overlapping (either side) leaves at
//    that moment, from its OnDisable: the pair ends and both sides hear the exit at once, the side
//    that stays first. This is the one callback not held back for the dispatch after a step, because
//    a destroyed collider no longer exists by then; it never runs inside Bullet (no step is running)
//    and, as any hook, may itself remove colliders, whose exits follow.
//  - A collider freed without its OnDisable (its object torn down without hooks) tells nobody.
//  - A pair whose layers stop meeting (layer change) or that stops qualifying exits after the next step.
//
// Collision callbacks (OnCollisionEnter)
//  - For pairs of solid colliders where at least one side belongs to a dynamic body; with
//    ProjectSettings::contactPairsMode also kinematic-kinematic and/or kinematic-static pairs
//    (only reported: neither side of such a pair is pushed). Static-static pairs never report.
//  - Both sides get one, with the other collider, its object, its body, the contact points and the
//    relative velocity at impact. A pair reports enter once until its surfaces separate.
//
// Who receives a callback
//  - The active and enabled components of the collider's own object and, when it is a different
//    object, of the object of the body the collider belongs to (a trigger on a child of a runner is
//    part of the runner's body, so the runner hears it too).
//  - An exit reaches every enabled component of those objects, even while they are being deactivated
//    or destroyed (everything on them still exists during OnDisable): both sides' leave rules hold,
//    so a trigger switched off under a runner no longer counts it.
//  - Callbacks run after each physics step, dispatched by the engine, never from inside Bullet; what
//    they change (kinematic flags, layers, activation) takes effect for the next step.
//
// Main thread only.
#pragma once

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <span>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction : int32_t {
    UseGlobal = 0, ///< the project setting (ProjectSettings::queriesHitTriggers)
    Ignore = 1,
    Collide = 2,
};

/// One hit of a ray cast. Pointers are valid for the frame in which the query ran.
struct RaycastHit {
    Vector3 point{0.f};  ///< world position of the hit
    Vector3 normal{0.f}; ///< surface normal at the hit, unit length
    float distance = 0;  ///< world units from the ray's origin
    Collider* collider = nullptr;
    /// The body the collider belongs to, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// The body's transform, or the collider's for a static collider.
    Transform* transform = nullptr;
};

class Physics {
public:
    /// Every layer except "Ignore Raycast" (2).
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

    /// Casts a ray and writes the hits within maxDistance on the layers of layerMask into results,
    /// nearest first. Returns the number written (at most results.size(); with more hits, the nearest
    /// ones). The caller owns the buffer; nothing is allocated. A zero direction hits nothing.
    static int RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                          float maxDistance = Mathf::kInfinity,
                          LayerMask layerMask = LayerMask(kDefaultRaycastLayers),
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The nearest hit, if any.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::kInfinity,
                        LayerMask layerMask = LayerMask(kDefaultRaycastLayers),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::kInfinity,
                        LayerMask layerMask = LayerMask(kDefaultRaycastLayers),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Whether the world bounding box of any collider on the layers of layerMask meets the
    /// axis-aligned box. Boxes, not shapes: a true may come from a collider whose shape misses the
    /// box, but a false means that no ray or query inside the box can hit anything on those layers,
    /// which makes it a cheap test before detailed rays. Allocates nothing.
    static bool CheckBounds(const Bounds& box, LayerMask layerMask = LayerMask(kDefaultRaycastLayers),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// World units per second squared; starts as ProjectSettings::gravity.
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
    /// Whether queries with UseGlobal see triggers; starts as ProjectSettings::queriesHitTriggers.
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
};

} // namespace engine
