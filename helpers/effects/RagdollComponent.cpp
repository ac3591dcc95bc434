// The ragdoll switch: the pending start applied in the fixed step, and the reset routine that
// waits for two physics steps (rotations first, positions after the next step, animation last).
#include "helpers/effects/RagdollComponent.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/HelperFunctions.h"

namespace helpers {

void RagdollComponent::Reflect(engine::TypeBuilder<RagdollComponent>& t) {
    t.Field("m_layerRagdoll", &RagdollComponent::m_layerRagdoll)
        .Field("m_layerNoCollision", &RagdollComponent::m_layerNoCollision)
        .Field("m_extraForce", &RagdollComponent::m_extraForce);
}

void RagdollComponent::Start() {
    m_animator = GetComponent<engine::Animator>();

    std::vector<engine::Rigidbody*> bodies;
    GetGameObject().GetComponentsInChildren(bodies, false);
    m_rigidbodies.assign(bodies.begin(), bodies.end());
    m_isRagdollPending = false;

    m_rigidbodyStartPositions.clear();
    m_rigidbodyStartRotations.clear();
    m_rigidbodyStartPositions.reserve(bodies.size());
    m_rigidbodyStartRotations.reserve(bodies.size());
    for (const engine::Rigidbody* body : bodies) {
        m_rigidbodyStartPositions.push_back(body->Position());
        m_rigidbodyStartRotations.push_back(body->Rotation());
    }
    m_limbs.Collect(m_rigidbodies);
    m_limbs.LeaveWorld();
}

bool RagdollComponent::IsRagdollActive() const {
    if (m_rigidbodies.empty()) {
        return false;
    }
    const engine::Rigidbody* first = m_rigidbodies.front().Get();
    return first && first->GetGameObject().Layer() == engine::LayerMask::NameToLayer(m_layerRagdoll);
}

bool RagdollComponent::StartRagdoll(const engine::Vector3& force) {
    if (IsRagdollActive()) {
        return false;
    }
    m_isRagdollPending = true;
    m_pendingRagdollForce = m_extraForce + force;
    return true;
}

void RagdollComponent::FixedUpdate() {
    // FixedUpdate runs right before the physics step, so the impulse acts in that very step.
    if (!m_isRagdollPending || m_isResetting) {
        return;
    }
    if (engine::Animator* animator = m_animator.Get()) {
        animator->SetEnabled(false);
    }
    // The limbs join at their animated poses; the impulse below needs them in the world.
    m_limbs.EnterWorld();
    for (const engine::Ref<engine::Rigidbody>& ref : m_rigidbodies) {
        engine::Rigidbody* body = ref.Get();
        if (!body) {
            continue; // a limb destroyed since activation
        }
        SetLayerByName(body->GetGameObject(), m_layerRagdoll);
        body->SetIsKinematic(false);
        body->AddForce(m_pendingRagdollForce, engine::ForceMode::Impulse);
    }
    m_isRagdollPending = false;
}

void RagdollComponent::ResetRagdoll() {
    if (m_isResetting) {
        return;
    }
    if (!IsActiveAndEnabled()) {
        // The routine could not run: leave the limbs alone rather than half-reset them.
        engine::Debug::LogWarning("RagdollComponent: '" + GetGameObject().Name() +
                                  "' is not active and enabled; the reset is skipped");
        return;
    }
    m_isResetting = true;
    StartCoroutine(ResetRoutine());
}

void RagdollComponent::OnDisable() {
    // Disabling stops the reset routine; without this the flag would stay set and block every later
    // reset and ragdoll start.
    m_isResetting = false;
}

engine::Coroutine RagdollComponent::ResetRoutine() {
    for (size_t i = 0; i < m_rigidbodies.size(); ++i) {
        engine::Rigidbody* body = m_rigidbodies[i].Get();
        if (!body) {
            continue;
        }
        body->SetIsKinematic(true);
        SetLayerByName(body->GetGameObject(), m_layerNoCollision);
        HelperFunctions::ResetRigidbody(*body, m_rigidbodyStartRotations[i]);
    }
    co_await engine::WaitForFixedUpdate{};

    for (size_t i = 0; i < m_rigidbodies.size(); ++i) {
        if (engine::Rigidbody* body = m_rigidbodies[i].Get()) {
            body->SetPosition(m_rigidbodyStartPositions[i]);
        }
    }
    co_await engine::WaitForFixedUpdate{};

    m_limbs.LeaveWorld();
    if (engine::Animator* animator = m_animator.Get()) {
        animator->SetEnabled(true);
    }
    m_isResetting = false;
}

void RagdollComponent::SetLayerByName(engine::GameObject& object, const std::string& layerName) const {
    const int layer = engine::LayerMask::NameToLayer(layerName);
    if (layer < 0) {
        engine::Debug::LogError("RagdollComponent: unknown physics layer '" + layerName + "' on '" +
                                GetGameObject().Name() + "'");
        return;
    }
    object.SetLayer(layer);
}

} // namespace helpers
