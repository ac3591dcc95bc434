// Internal to engine/physics: the world's records of bodies, colliders and joints (what each
// component has in Bullet), the pair bookkeeping for trigger and collision callbacks, and the
// conversions between engine and Bullet types. Only physics .cpp files include it (Bullet is heavy).
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ProjectSettings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class GameObject;
class Joint;
class Rigidbody;
class Transform;

namespace detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

/// The world pose of a transform as Bullet sees it (position and rotation; scale lives in shapes).
btTransform WorldPose(const Transform& transform);

/// The running world for a component about to join it; without one, logs what the component
/// goes without (e.g. "does not collide") and returns null.
PhysicsWorld* WorldToJoin(const Component& component, const char* withoutWorld);

/// What the user pointer of every Bullet collision object points at: a body's or a collider's
/// record, with what both keep of their component's object.
struct WorldObject {
    enum class Kind : uint8_t { Body, Collider };
    explicit WorldObject(Kind k) : kind(k) {}
    Kind kind;
    PhysicsWorld* world = nullptr;
    GameObject* object = nullptr;
    Transform* transform = nullptr;
    int layer = 0;  ///< the object's layer when last synced
    int index = -1; ///< place in the world's list of bodies or of colliders
};

struct ColliderRecord;

struct BodyRecord : WorldObject {
    BodyRecord() : WorldObject(Kind::Body) {}

    Rigidbody* component = nullptr;
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    std::vector<ColliderRecord*> solids;   ///< compound children, by child index
    std::vector<ColliderRecord*> triggers; ///< trigger colliders with their own objects
    /// The Bullet body frame (centre of mass, principal axes) in the object's unscaled frame.
    btTransform massFrame = btTransform::getIdentity();

    /// Transform version when the simulation last read or wrote the pose: any other version means
    /// the program moved the object (or an ancestor) since.
    uint64_t version = 0;
    /// The local pose at that moment: unchanged under a new version, only an ancestor moved.
    Vector3 localPosition{0.f};
    Quaternion localRotation{1.f, 0.f, 0.f, 0.f};
    /// This step's velocity of the kinematic body carrying this one (see CarryWithKinematicAncestors).
    btVector3 carryVelocity{0, 0, 0};
    int depth = 0;
    bool kinematic = false;            ///< the component's flag as last applied to Bullet (ApplyBodyKind)
    btVector3 pendingLinear{0, 0, 0};  ///< velocity change queued for the next step
    btVector3 pendingAngular{0, 0, 0}; ///< radians per second
    Vector3 impactVelocity{0.f};       ///< velocity at the start of the last step (derived for kinematic)
    float dampingStep = -1.f;          ///< step length the damping was converted for
    bool inBullet = false;
    bool compoundDirty = true;

    /// The world pose of the body's object as the simulation has it.
    btTransform ObjectPose() const { return body->getWorldTransform() * massFrame.inverse(); }
    /// Remembers the transform as it is now: the pose is in step with the simulation.
    void RememberTransform();
};

struct ColliderRecord : WorldObject {
    ColliderRecord() : WorldObject(Kind::Collider) {}

    Collider* component = nullptr;
    ColliderShape desc;
    Vector3 bakedScale{1.f};
    uint64_t meshVersion = 0;
    btCollisionShape* shape = nullptr;                    ///< null when the shape is unusable (no mesh)
    btTransform shapeOffset = btTransform::getIdentity(); ///< shape centre in the object's unscaled frame
    float volume = 0.f;
    btCollisionObject* own = nullptr; ///< static and trigger colliders have their own object
    BodyRecord* owner = nullptr;
    btTransform childInObject = btTransform::getIdentity(); ///< solid child: pose in the owner's object frame
    uint64_t version = 0;
    uint64_t chainSignature = 0;
    uint32_t slot = 0; ///< the component's instance slot: orders the two sides of a pair
    bool trigger = false;
    bool homed = false;
    bool shapeDirty = true;
    bool homeDirty = true;
    bool warnedNoShape = false;
};

struct JointRecord {
    enum class Kind : uint8_t { Spring, Character };
    PhysicsWorld* world = nullptr;
    Joint* component = nullptr;
    Kind kind = Kind::Spring;
    Ref<Rigidbody> ownBody; ///< the Rigidbody on the joint's object, looked up again when bodies change
    bool warnedNoBody = false;
    btTypedConstraint* constraint = nullptr;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    Ref<Rigidbody> configuredFor; ///< connected body the anchor was last auto-configured for
    bool configuredOnce = false;
    btVector3 anchorA{0, 0, 0}; ///< spring: in A's body frame
    btVector3 anchorB{0, 0, 0}; ///< spring: in B's body frame, or world space without B
    bool ignoringCollision = false;
    bool connected = false;
    bool dirty = true;
    int index = -1;
};

/// Builds the Bullet shape of a collider description at a scale. Null (with volume 0) when the
/// description is unusable. offset receives the shape's centre in the object's unscaled frame.
btCollisionShape* BuildShape(const ColliderShape& desc, const Vector3& scale, btTransform& offset,
                             float& volume);

/// A pair of colliders that touch (or, for this step's candidates, have contact points).
struct PairRecord {
    uint64_t key = 0;
    ColliderRecord* a = nullptr; ///< lower instance slot
    ColliderRecord* b = nullptr;
    bool trigger = false;
    bool enteredA = false; ///< a has been told of the enter (and so is owed an exit)
    bool enteredB = false;
    // This step only:
    float minDistance = 0.f;
    const btPersistentManifold* manifold = nullptr;
    bool manifoldSwapped = false; ///< manifold body 0 is b
};

/// A pair's key and its place among this step's candidates, for sorting without moving records.
struct PairOrder {
    uint64_t key = 0;
    uint32_t index = 0;
};

/// A callback to deliver after the step, with what it needs captured before any callback runs.
struct ContactEvent {
    enum class Type : uint8_t { TriggerExit, TriggerEnter, CollisionEnter };
    Type type = Type::TriggerEnter;
    uint8_t owedExits = 0; ///< exit: bit 0, a heard the enter; bit 1, b did
    uint64_t key = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    Vector3 velocityA{0.f};
    Vector3 velocityB{0.f};
    int contactCount = 0;
    struct Point {
        Vector3 onA{0.f};
        Vector3 onB{0.f};
        Vector3 normalOnB{0.f}; ///< from b towards a
        float distance = 0.f;
    };
    Point points[4];
};

/// An exit owed to one side of a trigger pair that ended because one of its colliders left the world.
struct RemovalExit {
    Ref<Collider> receiver;
    Ref<Collider> other;
};

} // namespace detail

/// Rejects pairs that can never matter before Bullet computes contacts for them (see Physics.h).
struct PhysicsPairFilter final : public btOverlapFilterCallback {
    const std::array<uint32_t, ProjectSettings::kLayerCount>* masks = nullptr;
    ContactPairsMode mode = ContactPairsMode::DefaultContactPairs;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    /// Adds an object or a body to Bullet in its layer's group, meeting the layers the matrix allows.
    void AddToBullet(btCollisionObject& object, int layer);
    void AddToBullet(btRigidBody& body, int layer);

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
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

    std::vector<detail::PairRecord> pairs;          ///< touching pairs, sorted by key
    std::vector<detail::PairRecord> candidatePairs; ///< this step's contacts, in manifold order
    std::vector<detail::PairOrder> pairOrder;
    std::vector<detail::PairRecord> keptPairs; ///< becomes pairs at the end of CollectPairs
    std::vector<detail::ContactEvent> events;
    std::vector<detail::RemovalExit> removalExits;
    std::vector<btScalar> massScratch;
    std::vector<btCollisionShape*> retiredShapes; ///< freed once nothing in Bullet can refer to them
    PhysicsStepStats stats;
};

} // namespace engine
