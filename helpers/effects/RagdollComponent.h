// RagdollComponent: turns an animated character whose limbs carry rigid bodies into a ragdoll in
// the next physics step (every limb pushed by one impulse), and puts the limbs back at their start
// pose and hands the character back to its animation state machine over two physics steps. The
// ragdoll state is read from the physics layer of the first limb. While the character is animated
// (from activation until a start, and after a reset) its limbs are out of the physics world.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "helpers/effects/RagdollLimbs.h"

#include <string>
#include <vector>

namespace helpers {

class RagdollComponent : public engine::Behaviour {
    ENGINE_COMPONENT(RagdollComponent, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<RagdollComponent>& t);

    /// Layer the limbs are put on when the ragdoll starts.
    std::string m_layerRagdoll = "Ragdoll";
    /// Layer the limbs are put on while (and after) they are reset.
    std::string m_layerNoCollision = "NoCollision";
    /// Impulse (newton seconds) added to every requested ragdoll force.
    engine::Vector3 m_extraForce{0.f};

    /// Requests a ragdoll start in the next physics step, pushing every limb with the impulse
    /// m_extraForce + force; a second request before that step replaces the force. False (and
    /// nothing happens) while the ragdoll is active.
    bool StartRagdoll(const engine::Vector3& force);
    /// Starts putting the limbs back, unless a reset is already running.
    void ResetRagdoll();

    /// The limbs: every rigid body on this object and its active descendants when it became active.
    const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies() const { return m_rigidbodies; }
    /// True exactly when there are limbs and the first one's object is on the layer m_layerRagdoll.
    bool IsRagdollActive() const;
    bool IsResetting() const { return m_isResetting; }
    bool IsRagdollPending() const { return m_isRagdollPending; }

    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    engine::Coroutine ResetRoutine();
    /// Puts the object on the named layer; an unknown name is logged and leaves the layer as it is.
    void SetLayerByName(engine::GameObject& object, const std::string& layerName) const;

    engine::Ref<engine::Animator> m_animator;
    std::vector<engine::Vector3> m_rigidbodyStartPositions;
    std::vector<engine::Quaternion> m_rigidbodyStartRotations;
    bool m_isResetting = false;
    engine::Vector3 m_pendingRagdollForce{0.f};
    bool m_isRagdollPending = false;
    std::vector<engine::Ref<engine::Rigidbody>> m_rigidbodies;
    RagdollLimbs m_limbs;
};

} // namespace helpers
