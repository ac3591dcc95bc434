/*
 * Carries a tagged object by making it a child of the platform on entry and giving it back to its
 * former parent on exit. The body is kinematic only briefly, with Update releasing it while the
 * ride lasts.
 */
#include "game/level/MovingPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void MovingPlatform::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.GetGameObject();
    if (!go.CompareTag("Player")) {
        return;
    }
    m_otherObject = &go;
    // Must be saved before the reparenting below, or the exit would find the platform itself.
    m_prevparent = go.GetTransform().Parent();
    go.GetTransform().SetParent(&GetTransform(), true);
    if (engine::Rigidbody* body = go.GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(true);
    }
    m_playerRigidbody = other.AttachedRigidbody();
}

void MovingPlatform::Update() {
    // Kinematic only until the next frame: being the platform's child is what carries the body.
    if (engine::Rigidbody* body = m_playerRigidbody.Get()) {
        body->SetIsKinematic(false);
    }
}

void MovingPlatform::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& go = other.GetGameObject();
    if (!go.CompareTag("Player")) {
        return;
    }
    if (engine::GameObject* carried = m_otherObject.Get()) {
        carried->GetTransform().SetParent(m_prevparent.Get(), true);
    }
    if (engine::Rigidbody* body = go.GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(false);
    }
    // Without this, Update would go on clearing the kinematic setting after the object has left.
    m_playerRigidbody = nullptr;
}

} // namespace game
