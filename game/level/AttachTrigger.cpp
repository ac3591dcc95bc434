/*
 * Hands a runner that enters the volume to its own Attach, with this object's transform as the
 * anchor and the jump scales and offset set here.
 */
#include "game/level/AttachTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "game/runner/Mover.h"

namespace game {

void AttachTrigger::Reflect(engine::TypeBuilder<AttachTrigger>& t) {
    t.Field("m_jumpForwardScale", &AttachTrigger::m_jumpForwardScale)
        .Field("m_jumpUpScale", &AttachTrigger::m_jumpUpScale)
        .Field("m_attachOffset", &AttachTrigger::m_attachOffset);
}

void AttachTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.GetGameObject();
    Mover* runner = go.GetComponent<Mover>();
    // Layer 11 (the ragdoll limbs) never searches upwards: a limb must not hang its runner.
    if (!runner && go.Layer() != 11 && go.Parent()) {
        // The entering object itself has already been searched, so the search goes on from its
        // parent; an object without one is ignored.
        runner = go.Parent()->GetComponentInParent<Mover>(true);
    }
    if (runner) {
        runner->Attach(GetTransform(), m_jumpForwardScale, m_jumpUpScale, m_attachOffset);
    }
}

} // namespace game
