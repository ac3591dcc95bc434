// Internal to engine/physics: the world's records of bodies, colliders and joints, what each
// component has in Bullet. The user pointer of every Bullet collision object points at one of them.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GameObject;
class Joint;
class PhysicsWorld;
class Rigidbody;
class Transform;

namespace detail {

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
    uint64_t awakeStep = 0;            ///< the last step after which the body was awake (WriteBack)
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

/// Whether a Bullet object of the world was asleep, or static, through the whole of step `step` (and
/// so Bullet neither moved it nor looked at its contacts then). A static collider's own object never
/// wakes; a body is asleep now and was already asleep after the step before.
inline bool RestedThroughStep(const btCollisionObject& object, uint64_t step) {
    if (object.isActive()) {
        return false;
    }
    const auto* w = static_cast<const WorldObject*>(object.getUserPointer());
    return w && (w->kind == WorldObject::Kind::Collider ||
                 static_cast<const BodyRecord*>(w)->awakeStep + 1 < step);
}

/// The collider behind one side of a contact point or ray hit (a body's compound child by index).
inline ColliderRecord* ColliderOf(WorldObject* object, int childIndex) {
    if (object->kind == WorldObject::Kind::Collider) {
        return static_cast<ColliderRecord*>(object);
    }
    auto* body = static_cast<BodyRecord*>(object);
    if (childIndex >= 0 && childIndex < static_cast<int>(body->solids.size())) {
        return body->solids[static_cast<size_t>(childIndex)];
    }
    return body->solids.size() == 1 ? body->solids[0] : nullptr;
}

/// Takes a record out of a world list by moving the last one into its place.
template <class Record> void SwapRemove(std::vector<Record*>& list, const Record& record) {
    const auto index = static_cast<size_t>(record.index);
    list[index] = list.back();
    list[index]->index = record.index;
    list.pop_back();
}

/// Records that left the world, kept for the next ones to join (a runner's limbs leave when it
/// spawns and join when it dies), so that joining allocates nothing. At most kMax are kept.
template <class Record> class SpareRecords {
public:
    static constexpr size_t kMax = 1024;
    /// A kept record, or a new one when none is kept; a kept one still holds what it last held.
    std::unique_ptr<Record> Take() {
        if (m_records.empty()) {
            return std::make_unique<Record>();
        }
        std::unique_ptr<Record> r = std::move(m_records.back());
        m_records.pop_back();
        return r;
    }
    void Keep(Record* record) {
        if (m_records.size() < kMax) {
            m_records.emplace_back(record);
        } else {
            delete record;
        }
    }

private:
    std::vector<std::unique_ptr<Record>> m_records;
};

} // namespace detail
} // namespace engine
