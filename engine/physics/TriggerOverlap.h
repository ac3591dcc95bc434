// Internal to engine/physics: the narrowphase of trigger pairs. A trigger only needs to know whether
// it overlaps the other side now, so its pairs get Bullet collision algorithms that decide this
// afresh every step (closed-form for boxes, spheres and capsules, Bullet's own convex test on a
// cleared manifold for the rest) instead of keeping contact points from earlier steps. Pairs
// without a trigger keep Bullet's algorithms.
#pragma once

#include <memory>
#include <vector>

class btCollisionConfiguration;
class btCollisionDispatcher;
struct btCollisionAlgorithmCreateFunc;

namespace engine::detail {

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
