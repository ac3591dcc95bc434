// PhysicsWorld: the rigid-body simulation (Bullet) as an engine system. Each fixed step it brings
// kinematic bodies, moved colliders, new shapes and layer changes into Bullet, steps Bullet once by
// Time::FixedDeltaTime(), writes dynamic poses back into their transforms, and then dispatches the
// trigger and collision callbacks (rules in Physics.h). Components find it through
// Engine::RunningSystem<PhysicsWorld>().
// Add it once per engine: engine.AddSystem(std::make_unique<engine::PhysicsWorld>()).
#pragma once

#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/Physics.h"

#include <memory>
#include <span>

namespace engine {

class Collider;
class Joint;
class Rigidbody;

namespace detail {
struct BodyRecord;
struct ColliderRecord;
struct JointRecord;
} // namespace detail

/// Where the time of the last step went, in microseconds, and what it handled.
struct PhysicsStepStats {
    double syncMicros = 0;      ///< transforms, shapes, layers and joints into Bullet
    double simulateMicros = 0;  ///< Bullet's own step
    double writebackMicros = 0; ///< poses back into transforms, contacts into pairs and events
    double dispatchMicros = 0;  ///< trigger and collision hooks (game code included)
    int bodies = 0;
    int colliders = 0;
    int touchingPairs = 0;
    int events = 0;
};

class PhysicsWorld final : public EngineSystem {
public:
    /// Gravity, layers, the collision matrix and the query and contact options come from the
    /// project settings current at construction.
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    SystemRank Rank() const override { return SystemRank::Physics; }
    void FixedStep() override;

    /// See Physics::RaycastAll.
    int RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                   float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers);
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 LayerMask layerMask, QueryTriggerInteraction triggers);
    /// See Physics::CheckBounds.
    bool CheckBounds(const Bounds& box, LayerMask layerMask, QueryTriggerInteraction triggers);

    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);
    bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);

    /// Appends an outline of every collider in the world: static grey, trigger yellow, kinematic
    /// blue, dynamic green (dark green while sleeping).
    void CollectDebugLines(DebugLineList& lines) const;

    const PhysicsStepStats& LastStepStats() const;
    int BodyCount() const;
    int ColliderCount() const;

    struct Impl;

private:
    friend class Rigidbody;
    friend class Collider;
    friend class Joint;

    // Called by the components when they enter and leave the world.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    /// Ends the collider's pairs; with reportExits both sides of its trigger pairs hear the exit at once.
    void RemoveCollider(Collider& collider, bool reportExits = true);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);

    // Rigidbody operations that touch Bullet (Rigidbody.cpp).
    void ApplyBodyKind(detail::BodyRecord& record);
    void RefreshBodyInBullet(detail::BodyRecord& record);
    void TeleportBody(detail::BodyRecord& record, const Vector3& position, const Quaternion& rotation);
    void RecomputeMass(detail::BodyRecord& record);

    // The step, in order.
    void SyncBodyPoses();
    void CarryWithKinematicAncestors();
    void TakeBackCarry();
    void SyncColliders();
    void SyncBodyStructure();
    void ApplyBodyForces();
    void SyncJoints();
    void FreeRetiredShapes();
    void WriteBack();
    void WriteBodyPose(detail::BodyRecord& record);
    /// Builds what waits to be built (homes, shapes, compounds) so that queries see new colliders.
    void FlushStructure();

    void Rehome(detail::ColliderRecord& record);
    void DetachHome(detail::ColliderRecord& record);
    void CreateOwnObject(detail::ColliderRecord& record);
    void RebuildShape(detail::ColliderRecord& record);
    void RebuildCompound(detail::BodyRecord& record);
    /// A record for a body joining the world: a spare one, emptied, or a new one.
    detail::BodyRecord* TakeSpareBody();
    void DisconnectJoint(detail::JointRecord& record);
    void ConnectJoint(detail::JointRecord& record);
    void ApplySpring(detail::JointRecord& record, float dt);

    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
