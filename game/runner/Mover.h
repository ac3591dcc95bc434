// Mover: the component of every runner, the player's and the rivals'. It moves the runner along its
// track while its input wants to go, leaves the track at its end as a physics body, jumps, hangs
// from moving attachment points and lets go, blends onto other tracks; it dies (as a ragdoll),
// counts its lives and asks to be respawned; and it drives its character's animation parameters.
// Everything is gated on the level: runners move only while the level is Playing.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Callback.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/runner/MoverTypes.h"
#include "helpers/Spline3DMovement.h"
#include "helpers/Timer.h"
#include "helpers/effects/RagdollLimbs.h"

#include <optional>
#include <vector>

namespace engine {
class Collider;
} // namespace engine

namespace game {

class CheckPoint;
class IMoverInput;

class Mover : public engine::Behaviour {
    ENGINE_COMPONENT(Mover, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Mover>& t);

    /// Raised on every death: (runner, respawn), respawn true when lives are left.
    static engine::Callback<Mover*, bool> OnDeath;

    /// The character model's animation state machine ("anim_state" int, "speed" float).
    engine::Ref<engine::Animator> m_animatorCharacter;
    /// How fast the animation speed follows the runner's speed, per second.
    float m_speedLerpFactor = 5.f;
    /// Lives left; a death takes one.
    int32_t m_numLifes = 1;

    helpers::Spline3DMovement* m_splineMovement() const { return m_follower.Get(); }
    bool IsDead() const { return m_isDead; }
    bool InputEnabled = true;
    engine::Ref<CheckPoint> LastCheckPoint;
    MovementState m_state = MovementState::SplineMovement;
    /// Number of jump trigger volumes the runner is inside.
    int JumpTriggerCount = 0;
    float m_jumpForwardScale = 0.f;
    float m_jumpUpScale = 0.f;
    AnimState m_animState = AnimState::Walking;
    std::optional<AnimState> m_animStateOverride;

    /// The follower's speed and cruising speed.
    float Speed() const;
    void SetSpeed(float speed);
    float DefaultSpeed() const;
    void SetDefaultSpeed(float speed);

    void SetOntoSpline(engine::TrackSpline& spline);
    void Attach(engine::Transform& point, float jumpForwardScale, float jumpUpScale,
                const engine::Vector3& offset);
    void Detach();
    void Jump();
    void JumpWithoutAnimationChange();
    bool JumpInternal();

    void Die(bool ragdoll);
    void StartRagdoll();
    /// Takes over the per-runner settings of a dead runner (on its freshly created replacement).
    void CopyConstruct(const Mover& source);
    void SetAnimationStateOverride(AnimState state) { m_animStateOverride = state; }
    void ClearAnimationStateOverride() { m_animStateOverride.reset(); }

    engine::Rigidbody* MainRigidbody() const { return m_mainRigidbody.Get(); }
    float AnimatorSpeed() const { return m_animatorSpeed; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDisable() override;

private:
    /// Where the limbs are: in the world until Start takes them out, out while the runner lives,
    /// joining during the first physics step after the ragdoll starts, then falling.
    enum class LimbPhase : uint8_t { InWorld, OutOfWorld, JoinPending, Joining, Falling };

    void RespawnStep();
    void LeaveTrack();
    void RecordLimbJointPose();
    void BeginLimbJoin();
    engine::Coroutine FinishLimbJoinAfterStep();
    void FinishLimbJoin();

    static std::vector<engine::RaycastHit> s_hits;

    engine::Ref<helpers::Spline3DMovement> m_follower;
    engine::Ref<engine::Rigidbody> m_mainRigidbody;
    std::vector<engine::Ref<engine::Rigidbody>> m_ragdollRigidbodies;
    helpers::RagdollLimbs m_limbs;
    LimbPhase m_limbPhase = LimbPhase::InWorld;
    /// Each limb's local pose when its joint would first connect (the pose the joint limits are
    /// measured from), and its pose when the ragdoll started.
    std::vector<engine::Vector3> m_limbJointPositions;
    std::vector<engine::Quaternion> m_limbJointRotations;
    std::vector<engine::Vector3> m_limbFallPositions;
    std::vector<engine::Quaternion> m_limbFallRotations;
    std::vector<int> m_limbFallLayers;
    bool m_limbJointPoseStepped = false;
    float m_animatorSpeed = 0.f;
    engine::Ref<IMoverInput> m_input;
    helpers::Timer m_timerRespawn;
    engine::Vector3 m_moveDirNoSpline{0.f, 0.f, 1.f};
    engine::Ref<engine::TrackSpline> m_pendingSpline;
    engine::Vector3 m_lerpToSplineTargetPos{0.f};
    engine::Quaternion m_lerpToSplineTargetRotation{1.f, 0.f, 0.f, 0.f};
    helpers::Timer m_lerpToSplineTimer;
    bool m_holdForwardInput = false;
    helpers::Timer m_attachCooldownTimer;
    engine::Ref<engine::Transform> m_attachTransform;
    engine::Vector3 m_attachOffset{0.f};
    bool m_isDead = false;
};

/// Marks the player's runner.
class Player : public engine::Behaviour {
    ENGINE_COMPONENT(Player, engine::Behaviour)
public:
    Mover* m_mover() const { return m_moverRef.Get(); }
    void Awake() override;

private:
    engine::Ref<Mover> m_moverRef;
};

/// The runner on the collider's own object, or null: how the course's trigger volumes find who
/// entered them.
Mover* RunnerOf(const engine::Collider& collider);

} // namespace game
