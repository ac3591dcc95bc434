// PhysicsWorld, queries: ray casts against the colliders in the world (building what waits to be
// built first, so that new colliders are hit), and the debug outline of every collider. Rays walk
// Bullet's broadphase trees themselves and meet boxes with an exact slab test; other shapes go
// through Bullet's own ray test.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <vector>

namespace engine {

using namespace detail;

namespace {

/// Rays longer than this lose too much precision in single-precision Bullet.
constexpr float kMaxRayLength = 1e5f;

/// Collects ray hits into the caller's buffer, nearest first, keeping the nearest ones when full.
struct RayCollector final : public btCollisionWorld::RayResultCallback {
    std::span<RaycastHit> out;
    int count = 0;
    uint32_t mask = 0;
    bool hitTriggers = true;
    btVector3 from;
    btVector3 to;
    float length = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* w = static_cast<WorldObject*>(object->getUserPointer());
        if (!w) {
            return false;
        }
        if (w->kind == WorldObject::Kind::Collider) {
            auto* c = static_cast<ColliderRecord*>(w);
            return (!c->trigger || hitTriggers) && ((mask >> c->object->Layer()) & 1u);
        }
        for (const ColliderRecord* c : static_cast<BodyRecord*>(w)->solids) {
            if ((mask >> c->object->Layer()) & 1u) {
                return true;
            }
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        auto* w = static_cast<WorldObject*>(result.m_collisionObject->getUserPointer());
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = w ? ColliderOf(w, child) : nullptr;
        if (!c || !((mask >> c->object->Layer()) & 1u)) {
            return m_closestHitFraction;
        }
        const float distance = result.m_hitFraction * length;
        const int capacity = static_cast<int>(out.size());
        int slot;
        if (count < capacity) {
            slot = count++;
        } else if (distance < out[static_cast<size_t>(capacity - 1)].distance) {
            slot = capacity - 1;
        } else {
            return m_closestHitFraction;
        }
        while (slot > 0 && out[static_cast<size_t>(slot - 1)].distance > distance) {
            out[static_cast<size_t>(slot)] = out[static_cast<size_t>(slot - 1)];
            --slot;
        }
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) {
            normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        }
        RaycastHit& hit = out[static_cast<size_t>(slot)];
        hit.point = FromBt(from.lerp(to, result.m_hitFraction));
        hit.normal = Vec3::Normalized(FromBt(normal));
        hit.distance = distance;
        hit.collider = c->component;
        hit.rigidbody = c->owner ? c->owner->component : nullptr;
        hit.transform = c->owner ? c->owner->transform : c->transform;
        m_collisionObject = result.m_collisionObject;
        if (count == capacity) {
            // Farther hits cannot make it into a full buffer: let Bullet skip them.
            m_closestHitFraction = out[static_cast<size_t>(capacity - 1)].distance / length;
        }
        return m_closestHitFraction;
    }
};

/// Where a ray from `from` along `delta` (both in the box's frame) first enters the box [-half, half],
/// as a fraction of delta in (0, maxFraction], with the face's outward normal. A ray that starts
/// inside or on the box does not hit it (as Bullet's convex ray test); one running along a face does.
bool RayEntersBox(const btVector3& from, const btVector3& delta, const btVector3& half, btScalar maxFraction,
                  btScalar& fraction, btVector3& normal) {
    btScalar enter = -BT_LARGE_FLOAT;
    btScalar exit = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (delta[i] == 0) {
            if (std::fabs(from[i]) > half[i]) {
                return false;
            }
            continue;
        }
        const btScalar inverse = 1 / delta[i];
        btScalar near = (-half[i] - from[i]) * inverse;
        btScalar far = (half[i] - from[i]) * inverse;
        if (near > far) {
            std::swap(near, far);
        }
        if (near > enter) {
            enter = near;
            axis = i;
            side = delta[i] > 0 ? btScalar(-1) : btScalar(1);
        }
        exit = std::min(exit, far);
    }
    if (axis < 0 || enter > exit || !(enter > 0) || enter > maxFraction) {
        return false;
    }
    fraction = enter;
    normal.setZero();
    normal[axis] = side;
    return true;
}

/// Ray casts of one query: walks the broadphase trees along the ray and tests each collision object
/// the collector accepts, boxes by RayEntersBox and other shapes by Bullet.
class RayWalker {
public:
    /// unit is the ray's direction, of length 1; the collector holds its ends and length.
    RayWalker(RayCollector& collector, const Vector3& unit, std::vector<const btDbvtNode*>& stack)
        : m_collector(collector), m_stack(stack) {
        for (int i = 0; i < 3; ++i) {
            m_inverse[i] = unit[i] == 0 ? BT_LARGE_FLOAT : 1 / unit[i];
        }
        m_lambdaMax = collector.length;
        for (int i = 0; i < 3; ++i) {
            m_from[i] = collector.from[i];
        }
        m_fromPose.setIdentity();
        m_fromPose.setOrigin(collector.from);
        m_toPose.setIdentity();
        m_toPose.setOrigin(collector.to);
    }

    /// Same order as Bullet's own walk: the tree of moving objects first, children last-pushed first.
    void Walk(const btDbvt& tree) {
        if (!tree.m_root) {
            return;
        }
        m_stack.clear();
        m_stack.push_back(tree.m_root);
        while (!m_stack.empty()) {
            const btDbvtNode* node = m_stack.back();
            m_stack.pop_back();
            if (!Crosses(node->volume)) {
                continue;
            }
            if (node->isinternal()) {
                m_stack.push_back(node->childs[0]);
                m_stack.push_back(node->childs[1]);
            } else {
                Visit(*static_cast<btBroadphaseProxy*>(node->data));
            }
        }
    }

private:
    /// Whether the ray crosses a node's bounds: the slab test, without branches (which nodes pass is
    /// hard to predict, and a ray meets a few dozen of them).
    bool Crosses(const btDbvtAabbMm& volume) const {
        const btScalar* lo = volume.Mins().m_floats;
        const btScalar* hi = volume.Maxs().m_floats;
        const btScalar ax = (lo[0] - m_from[0]) * m_inverse[0];
        const btScalar bx = (hi[0] - m_from[0]) * m_inverse[0];
        const btScalar ay = (lo[1] - m_from[1]) * m_inverse[1];
        const btScalar by = (hi[1] - m_from[1]) * m_inverse[1];
        const btScalar az = (lo[2] - m_from[2]) * m_inverse[2];
        const btScalar bz = (hi[2] - m_from[2]) * m_inverse[2];
        const btScalar enter =
            std::max(std::max(std::min(ax, bx), std::min(ay, by)), std::max(std::min(az, bz), btScalar(0)));
        const btScalar exit =
            std::min(std::min(std::max(ax, bx), std::max(ay, by)), std::min(std::max(az, bz), m_lambdaMax));
        return enter <= exit;
    }

    void Visit(btBroadphaseProxy& proxy) {
        if (!m_collector.needsCollision(&proxy)) {
            return;
        }
        auto* object = static_cast<btCollisionObject*>(proxy.m_clientObject);
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            TestBox(*object, static_cast<const btBoxShape&>(*shape), pose, nullptr);
            return;
        }
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(*shape);
            bool allBoxes = true;
            for (int i = 0; i < compound.getNumChildShapes() && allBoxes; ++i) {
                allBoxes = compound.getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE;
            }
            if (allBoxes) {
                for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                    btCollisionWorld::LocalShapeInfo child{-1, i};
                    TestBox(*object, static_cast<const btBoxShape&>(*compound.getChildShape(i)),
                            pose * compound.getChildTransform(i), &child);
                }
                return;
            }
        }
        btCollisionWorld::rayTestSingle(m_fromPose, m_toPose, object, shape, pose, m_collector);
    }

    void TestBox(btCollisionObject& object, const btBoxShape& box, const btTransform& pose,
                 btCollisionWorld::LocalShapeInfo* child) {
        const btVector3 from = pose.invXform(m_collector.from);
        const btVector3 delta = pose.getBasis().transpose() * (m_collector.to - m_collector.from);
        btScalar fraction = 0;
        btVector3 normal;
        if (!RayEntersBox(from, delta, box.getHalfExtentsWithMargin(), m_collector.m_closestHitFraction,
                          fraction, normal) ||
            !(fraction < m_collector.m_closestHitFraction)) {
            return;
        }
        btCollisionWorld::LocalRayResult result(&object, child, pose.getBasis() * normal, fraction);
        m_collector.addSingleResult(result, true);
    }

    RayCollector& m_collector;
    std::vector<const btDbvtNode*>& m_stack;
    btScalar m_from[3] = {0, 0, 0};
    btScalar m_inverse[3] = {0, 0, 0}; ///< per axis, 1 / the unit direction (huge along a zero component)
    btScalar m_lambdaMax = 0;          ///< the ray's length
    btTransform m_fromPose;
    btTransform m_toPose;
};

/// The walk's node stack, kept for its capacity (queries run on the main thread only).
std::vector<const btDbvtNode*>& WalkStack() {
    static std::vector<const btDbvtNode*> stack = [] {
        std::vector<const btDbvtNode*> s;
        s.reserve(128);
        return s;
    }();
    return stack;
}

} // namespace

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    Impl& w = *m_impl;
    const float length = glm::length(direction);
    if (results.empty() || !(length > 1e-12f) || !(maxDistance > 0.f)) {
        return 0;
    }
    FlushStructure();
    const float distance = std::min(maxDistance, kMaxRayLength);
    RayCollector collector;
    collector.out = results;
    collector.mask = layerMask.value;
    collector.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                                ? w.queriesHitTriggers
                                : triggers == QueryTriggerInteraction::Collide;
    collector.from = ToBt(origin);
    const Vector3 unit = direction / length;
    collector.to = ToBt(origin + unit * distance);
    collector.length = distance;
    RayWalker walker(collector, unit, WalkStack());
    walker.Walk(w.broadphase.m_sets[0]);
    walker.Walk(w.broadphase.m_sets[1]);
    return collector.count;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    return RaycastAll(origin, direction, std::span<RaycastHit>(&hit, 1), maxDistance, layerMask, triggers) >
           0;
}

void PhysicsWorld::CollectDebugLines(DebugLineList& lines) const {
    for (const ColliderRecord* r : m_impl->colliders) {
        Color color(0.6f, 0.6f, 0.6f);
        if (r->trigger) {
            color = Color(1.f, 0.85f, 0.1f);
        } else if (r->owner && r->owner->component->IsKinematic()) {
            color = Color(0.3f, 0.55f, 1.f);
        } else if (r->owner) {
            color = r->owner->body->isActive() ? Color(0.1f, 1.f, 0.2f) : Color(0.1f, 0.45f, 0.15f);
        }
        r->component->AppendDebugLines(lines, color);
    }
}

} // namespace engine
