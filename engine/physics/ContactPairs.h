// Internal to engine/physics: the bookkeeping of colliders that touch, from one step to the next,
// and the callbacks owed when pairs begin and end; and the filter that keeps pairs that can never
// matter out of Bullet's pair cache.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ProjectSettings.h"
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>

namespace engine {
namespace detail {

struct ColliderRecord;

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

} // namespace engine
