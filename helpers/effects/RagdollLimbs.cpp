// RagdollLimbs: limb bodies and their colliders leaving and joining the physics world together.
#include "helpers/effects/RagdollLimbs.h"

#include "engine/core/GameObject.h"

namespace helpers {

// Must run while the limbs are in the world: only enabled colliders are remembered, so those that
// LeaveWorld had switched off would be missed and stay off. Skipping disabled ones also keeps
// EnterWorld from enabling a collider that was off from the start.
void RagdollLimbs::Collect(const std::vector<engine::Ref<engine::Rigidbody>>& bodies) {
    m_bodies = bodies;
    m_colliders.clear();
    m_outOfWorld = false;
    std::vector<engine::Collider*> colliders;
    for (const engine::Ref<engine::Rigidbody>& ref : m_bodies) {
        engine::Rigidbody* body = ref.Get();
        if (!body) {
            continue;
        }
        colliders.clear();
        body->GetGameObject().GetComponentsInChildren(colliders, false);
        for (engine::Collider* collider : colliders) {
            // A collider under a limb with a body of its own belongs to that limb.
            if (collider->Enabled() &&
                collider->GetGameObject().GetComponentInParent<engine::Rigidbody>(true) == body) {
                m_colliders.emplace_back(collider);
            }
        }
    }
}

// Colliders go first and bodies second, and EnterWorld reverses this, so at no step does an
// enabled collider stand without its simulated body. References to destroyed objects are skipped.
void RagdollLimbs::LeaveWorld() {
    for (const engine::Ref<engine::Collider>& ref : m_colliders) {
        if (engine::Collider* collider = ref.Get()) {
            collider->SetEnabled(false);
        }
    }
    for (const engine::Ref<engine::Rigidbody>& ref : m_bodies) {
        if (engine::Rigidbody* body = ref.Get()) {
            body->SetSimulated(false);
        }
    }
    m_outOfWorld = true;
}

// Bodies come back before their colliders, so each shape rejoins a body that is already simulated.
void RagdollLimbs::EnterWorld() {
    for (const engine::Ref<engine::Rigidbody>& ref : m_bodies) {
        if (engine::Rigidbody* body = ref.Get()) {
            body->SetSimulated(true);
        }
    }
    for (const engine::Ref<engine::Collider>& ref : m_colliders) {
        if (engine::Collider* collider = ref.Get()) {
            collider->SetEnabled(true);
        }
    }
    m_outOfWorld = false;
}

} // namespace helpers
