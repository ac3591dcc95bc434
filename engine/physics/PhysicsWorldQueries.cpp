// PhysicsWorld, queries: ray casts against the colliders in the world (building what waits to be
// built first, so that new colliders are hit), and the debug outline of every collider.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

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
    collector.to = ToBt(origin + direction / length * distance);
    collector.length = distance;
    w.world.rayTest(collector.from, collector.to, collector);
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
