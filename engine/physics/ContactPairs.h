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
#include <cstddef>
#include <cstdint>
#include <vector>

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
    /// The Bullet objects of a and b when the pair was last read; valid while nothing left Bullet
    /// since (the only time they are looked at: to tell whether the pair rested).
    const btCollisionObject* objectA = nullptr;
    const btCollisionObject* objectB = nullptr;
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

/// The colliders that touch, kept in key order from one step to the next, and the callbacks owed as
/// pairs begin and end. Nothing here runs inside a Bullet callback: Collect reads the manifolds
/// after the step, and Dispatch delivers what it queued.
class ContactPairs {
public:
    /// Reserves the buffers once, so that steady steps allocate nothing.
    ContactPairs();

    /// Turns the contact manifolds after step `step` into the touching pairs, queueing an enter for
    /// each new pair and an exit for each trigger pair that ended. With carryResting, the pairs whose
    /// two sides rested through the step are kept as they were, without reading their manifolds (Bullet
    /// left them untouched); the caller passes false when it changed anything in Bullet that a resting
    /// pair could depend on without waking it (objects added, removed or moved while asleep).
    void Collect(btCollisionDispatcher& dispatcher, ContactPairsMode mode, uint64_t step, bool carryResting);
    /// Delivers the queued enters and exits; the hooks may add or remove colliders.
    void Dispatch();

    /// Ends the pairs of a collider leaving the world. With reportExits the sides of its trigger
    /// pairs that heard the enter are owed an exit; returns where those exits start, for
    /// DeliverRemovalExits.
    size_t EndPairsOf(ColliderRecord& record, bool reportExits);
    /// Delivers the exits queued from firstExit on (and those their hooks queue), then drops them.
    void DeliverRemovalExits(size_t firstExit);

    /// Forgets every pair without a callback (the world is going away).
    void Clear() { m_pairs.clear(); }
    int TouchingCount() const { return static_cast<int>(m_pairs.size()); }
    /// Callbacks queued by the last Collect.
    int EventCount() const { return static_cast<int>(m_events.size()); }

private:
    std::vector<PairRecord> m_pairs;          ///< touching pairs, sorted by key
    std::vector<PairRecord> m_candidatePairs; ///< this step's contacts, in manifold order
    std::vector<PairOrder> m_pairOrder;
    std::vector<PairRecord> m_keptPairs;   ///< this step's touching pairs from the manifolds read
    std::vector<PairRecord> m_mergedPairs; ///< kept and carried pairs when pairs began or ended this step
    std::vector<ContactEvent> m_events;
    std::vector<RemovalExit> m_removalExits;
};

} // namespace detail

/// Rejects pairs that can never matter before Bullet computes contacts for them (see Physics.h).
struct PhysicsPairFilter final : public btOverlapFilterCallback {
    const std::array<uint32_t, ProjectSettings::kLayerCount>* masks = nullptr;
    ContactPairsMode mode = ContactPairsMode::DefaultContactPairs;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

} // namespace engine
