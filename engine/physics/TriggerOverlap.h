// Internal to engine/physics: the narrowphase of trigger pairs. A trigger only needs to know whether
// it overlaps the other side now, so its pairs get Bullet collision algorithms that decide this
// afresh every step (closed-form for boxes, spheres and capsules, Bullet's own convex test on a
// cleared manifold for the rest) instead of keeping contact points from earlier steps. Pairs
// without a trigger keep Bullet's algorithms.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace engine::detail {

/// Squared distance between segments [p0, p1] and [q0, q1].
btScalar SegmentSegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                                 const btVector3& q1);
/// Squared distance between segment [p0, p1] and the box [-half, half], both in the box's frame.
btScalar SegmentBoxDistance2(const btVector3& p0, const btVector3& p1, const btVector3& half);

/// The separation of two shapes in world units (0 or less: they overlap; touching counts), by a
/// closed-form test for pairs of boxes, spheres and capsules with at least one sphere or capsule.
/// Returns false for pairs without one. Overlapping shapes give only some value not above 0.
bool ClosedFormSeparation(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                          const btTransform& poseB, btScalar& separation);
/// Whether ClosedFormSeparation handles a pair of these Bullet shape types.
bool HasClosedForm(int shapeType0, int shapeType1);

/// The create functions for trigger pairs, registered over the dispatcher's convex pairs. They fall
/// back to the configuration's own for pairs without a trigger. Must outlive the dispatcher's
/// algorithms (declare it before the dispatcher).
class TriggerOverlapAlgorithms {
public:
    TriggerOverlapAlgorithms();
    ~TriggerOverlapAlgorithms();
    TriggerOverlapAlgorithms(const TriggerOverlapAlgorithms&) = delete;
    TriggerOverlapAlgorithms& operator=(const TriggerOverlapAlgorithms&) = delete;

    /// Takes over the convex pairs (box, sphere, capsule, convex hull) of the dispatcher.
    void RegisterWith(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration);

private:
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> m_createFuncs;
};

} // namespace engine::detail
