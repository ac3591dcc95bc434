// Internal to engine/physics: the world's state behind PhysicsWorld (Bullet's objects, the records
// of what is in it, the pairs that touch) and the lookup of the world by a component joining it.
// Only physics .cpp files include it (Bullet is heavy).
#pragma once

#include "BulletConversions.h"
#include "ContactPairs.h"
#include "PhysicsShapes.h"
#include "TriggerOverlap.h"
#include "WorldRecords.h"

#include "engine/core/ProjectSettings.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <vector>

namespace engine {

class Component;

namespace detail {

/// Bullet multiplies the frictions of the two sides: 0.775² gives the usual 0.6 between two colliders.
constexpr float kPhysicsFriction = 0.775f;

/// The running world for a component about to join it; without one, logs what the component
/// goes without (e.g. "does not collide") and returns null.
PhysicsWorld* WorldToJoin(const Component& component, const char* withoutWorld);

/// Bullet's discrete dynamics world, except that sleeping bodies cost nothing before the solver:
/// Bullet damps and predicts the motion of every dynamic body each step, asleep or not.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
};

} // namespace detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    /// Adds an object or a body to Bullet in its layer's group, meeting the layers the matrix allows.
    void AddToBullet(btCollisionObject& object, int layer);
    void AddToBullet(btRigidBody& body, int layer);

    btDefaultCollisionConfiguration configuration;
    detail::TriggerOverlapAlgorithms triggerAlgorithms; ///< trigger pairs' narrowphase, before the dispatcher
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::DynamicsWorld world;
    PhysicsPairFilter filter;
    btEmptyShape emptyShape;

    std::array<uint32_t, ProjectSettings::kLayerCount> layerMasks{};
    Vector3 gravity{0.f, -9.81f, 0.f};
    bool queriesHitTriggers = true;

    std::vector<detail::BodyRecord*> bodies;
    std::vector<detail::ColliderRecord*> colliders;
    std::vector<detail::JointRecord*> joints;
    std::vector<detail::BodyRecord*> carried; ///< dynamic bodies a kinematic ancestor carries this step
    bool homesDirty = false;     ///< a body came or went: every collider looks for its body again
    bool structureDirty = false; ///< something waits to be built before queries see it
    bool orderDirty = false;     ///< bodies must be re-sorted parents first
    bool jointsDirty = false;
    /// Something was added to Bullet, removed or moved while asleep since the pairs were last
    /// collected: resting pairs are read again rather than carried over.
    bool contactsStale = true;
    uint64_t stepCount = 0; ///< fixed steps run, the current one included
    /// GameObject::LayerChangeCount() when the layers were last brought into Bullet.
    uint64_t layerChangesSeen = ~uint64_t{0};
    bool LayersMayHaveChanged() const;

    detail::ContactPairs contacts;
    std::vector<btScalar> massScratch;
    std::vector<btCollisionShape*> retiredShapes; ///< freed once nothing in Bullet can refer to them
    detail::SpareRecords<detail::BodyRecord> spareBodies;
    detail::SpareRecords<detail::ColliderRecord> spareColliders;
    PhysicsStepStats stats;
};

} // namespace engine
