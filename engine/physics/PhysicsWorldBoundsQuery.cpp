// PhysicsWorld, bounds query: whether any collider's box in the broadphase meets an axis-aligned box.
// It reads the same boxes the ray casts walk before they test a shape, so a ray inside the box can
// only hit what this query finds: a cheap "is anything near" before detailed rays.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsInternal.h"

#include "engine/core/GameObject.h"

namespace engine {

using namespace detail;

namespace {

struct AnyInBounds final : public btBroadphaseAabbCallback {
    uint32_t mask = 0;
    bool hitTriggers = true;
    bool found = false;

    bool Qualifies(const btBroadphaseProxy* proxy) const {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* w = object ? static_cast<const WorldObject*>(object->getUserPointer()) : nullptr;
        if (!w) {
            return false;
        }
        if (w->kind == WorldObject::Kind::Collider) {
            const auto* c = static_cast<const ColliderRecord*>(w);
            return (!c->trigger || hitTriggers) && ((mask >> c->object->Layer()) & 1u);
        }
        for (const ColliderRecord* c : static_cast<const BodyRecord*>(w)->solids) {
            if ((mask >> c->object->Layer()) & 1u) {
                return true;
            }
        }
        return false;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // The tree walk cannot be cut short; once something is found the rest is skipped cheaply.
        if (!found && Qualifies(proxy)) {
            found = true;
        }
        return true;
    }
};

} // namespace

bool PhysicsWorld::CheckBounds(const Bounds& box, LayerMask layerMask, QueryTriggerInteraction triggers) {
    Impl& w = *m_impl;
    FlushStructure();
    AnyInBounds query;
    query.mask = layerMask.value;
    query.hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                            ? w.queriesHitTriggers
                            : triggers == QueryTriggerInteraction::Collide;
    w.broadphase.aabbTest(ToBt(box.Min()), ToBt(box.Max()), query);
    return query.found;
}

} // namespace engine
