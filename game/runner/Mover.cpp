/*
 * Runs a runner as a state machine over m_state. Update reads the input and handles track, blend
 * and hanging; FixedUpdate handles free movement, where forces push the main body; LateUpdate
 * turns the result into animator parameters. A run goes from SplineMovement to FreeMovement at the
 * track's end, then to Attached and back, or through LerpToSpline onto another track. Die starts
 * the respawn timer and, if asked, the ragdoll, whose limbs rejoin the physics world in stages
 * tracked by m_limbPhase. Once that timer elapses, Update asks the level for a respawn or destroys
 * the object.
 */
#include "game/runner/Mover.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/GameManager.h"
#include "game/level/CheckPoint.h"
#include "game/level/LevelManager.h"
#include "game/runner/MoverInput.h"
#include "helpers/HelperFunctions.h"

#include <algorithm>

namespace game {

using engine::Vector3;

// One callback for all runners; listeners tell them apart by the first argument.
engine::Callback<Mover*, bool> Mover::OnDeath;
// Scratch list shared by all runners for the ground ray; only the returned hit count is used, so
// nothing carries over between steps.
std::vector<engine::RaycastHit> Mover::s_hits;

namespace {
const int32_t kAnimStateHash = engine::Animator::StringToHash("anim_state");
const int32_t kSpeedHash = engine::Animator::StringToHash("speed");

// A missing level manager counts as not playing, so runners stand still without one.
bool LevelIsPlaying() {
    LevelManager* level = LevelManager::Instance();
    return level && level->m_state() == LevelState::Playing;
}
} // namespace

void Mover::Reflect(engine::TypeBuilder<Mover>& t) {
    t.Field("m_animatorCharacter", &Mover::m_animatorCharacter)
        .Field("m_speedLerpFactor", &Mover::m_speedLerpFactor)
        .Field("m_numLifes", &Mover::m_numLifes);
}

void Player::Awake() {
    m_moverRef = GetComponent<Mover>();
}

float Mover::Speed() const {
    return m_follower ? m_follower->m_speed : 0.f;
}
void Mover::SetSpeed(float speed) {
    if (m_follower) {
        m_follower->m_speed = speed;
    }
}
float Mover::DefaultSpeed() const {
    return m_follower ? m_follower->m_defaultSpeed : 0.f;
}
void Mover::SetDefaultSpeed(float speed) {
    if (m_follower) {
        m_follower->m_defaultSpeed = speed;
    }
}

// The follower must be found before SetSpeed, which does nothing without one.
void Mover::Awake() {
    m_input = GetComponent<IMoverInput>();
    m_follower = GetComponent<helpers::Spline3DMovement>();
    m_mainRigidbody = GetComponent<engine::Rigidbody>();
    SetSpeed(0.f);
    InputEnabled = true;
    m_moveDirNoSpline = GetTransform().Forward();
    m_state = MovementState::SplineMovement;
    m_animState = AnimState::Walking;
    // The ragdoll hangs inert on the animated model until the runner dies.
    if (engine::Animator* animator = m_animatorCharacter.Get()) {
        std::vector<engine::Rigidbody*> bodies;
        animator->GetGameObject().GetComponentsInChildren(bodies, true);
        for (engine::Rigidbody* body : bodies) {
            // The main body may sit among the model's children; it is driven by the movement
            // states and must not be treated as a limb.
            if (body == m_mainRigidbody.Get()) {
                continue;
            }
            body->SetIsKinematic(true);
            // The list is filled only here, so a limb's index stays valid for the pose and layer
            // lists kept beside it.
            m_ragdollRigidbodies.emplace_back(body);
        }
    }
    m_limbs.Collect(m_ragdollRigidbodies);
    // Room for every hit the ground ray can report, so the physics step never grows the list.
    s_hits.reserve(helpers::HelperFunctions::kMaxRayHits);
}

void Mover::Start() {
    // If the ragdoll was started before Start ran, the phase is already Falling and the limbs must
    // stay in the world.
    if (m_limbPhase != LimbPhase::InWorld) {
        return;
    }
    // The limbs stay out of the physics world until the ragdoll starts; only the main body decides
    // anything while the runner lives.
    RecordLimbJointPose();
    m_limbs.LeaveWorld();
    m_limbPhase = LimbPhase::OutOfWorld;
}

// The joints' limits are measured from the pose in which they connect: the pose of the runner's
// first physics step (taken again in the first FixedUpdate, since the animation may have posed the
// limbs between Start and that step).
void Mover::RecordLimbJointPose() {
    // Cleared first because this runs twice in a normal life: in Start and in the first physics
    // step.
    m_limbJointPositions.clear();
    m_limbJointRotations.clear();
    // The poses kept when the limbs join the world at death have the same length: reserved now,
    // dying allocates nothing for them.
    const size_t limbs = m_ragdollRigidbodies.size();
    m_limbJointPositions.reserve(limbs);
    m_limbJointRotations.reserve(limbs);
    m_limbFallPositions.reserve(limbs);
    m_limbFallRotations.reserve(limbs);
    m_limbFallLayers.reserve(limbs);
    // A limb that is gone still gets a placeholder entry, so index i means the same limb in every
    // list.
    for (const engine::Ref<engine::Rigidbody>& limb : m_ragdollRigidbodies) {
        const engine::Rigidbody* body = limb.Get();
        m_limbJointPositions.push_back(body ? body->GetTransform().LocalPosition() : Vector3(0.f));
        m_limbJointRotations.push_back(body ? body->GetTransform().LocalRotation()
                                            : engine::Quat::Identity());
    }
}

void Mover::Update() {
    // Returning before the timers freezes the respawn delay, the blend and the attach cooldown
    // while the level is not playing.
    if (!LevelIsPlaying()) {
        SetSpeed(0.f);
        return;
    }
    m_timerRespawn.Update();
    m_lerpToSplineTimer.Update();
    m_attachCooldownTimer.Update();
    // Comes after the timer updates, since the respawn timer has to advance while the runner is
    // dead.
    if (m_isDead) {
        RespawnStep();
        return;
    }
    engine::Rigidbody* body = m_mainRigidbody.Get();
    switch (m_state) {
    case MovementState::Attached: {
        engine::Transform* point = m_attachTransform.Get();
        // When the attachment point is gone the runner just drops, without the jump.
        if (!point) {
            Detach();
            return;
        }
        if (body) {
            const Vector3 p = point->Position();
            // The runner keeps its own x; the offset's x is never applied.
            body->SetPosition({body->Position().x, p.y + m_attachOffset.y, p.z + m_attachOffset.z});
        }
        // Detach has to come first: JumpInternal refuses outside FreeMovement, and the body must
        // be dynamic again to take the impulse. The animation stays Detaching because JumpInternal
        // does not change it.
        if (m_input && m_input->WantsToMoveForward()) {
            Detach();
            JumpInternal();
        }
        return;
    }
    case MovementState::LerpToSpline: {
        // With 10 units left and t at 0.25 a frame covers 2.5; if the next has t at 0.5, it covers
        // half of the remaining 7.5.
        const float t = m_lerpToSplineTimer.Progress();
        if (body) {
            // The start is re-read every frame: each frame closes the fraction t of the remaining gap.
            const Vector3 p = body->Position();
            body->SetPosition(p + (m_lerpToSplineTargetPos - p) * t);
            body->SetRotation(engine::Quat::Slerp(body->Rotation(), m_lerpToSplineTargetRotation, t));
        }
        if (m_lerpToSplineTimer.Elapsed()) {
            m_lerpToSplineTimer.Stop();
            m_animState = AnimState::Walking;
            m_state = MovementState::SplineMovement;
            // The follower was switched off when the runner left its last track; it takes over
            // here, placed on the new spline if that still exists.
            if (helpers::Spline3DMovement* follower = m_follower.Get()) {
                follower->SetEnabled(true);
                if (engine::TrackSpline* spline = m_pendingSpline.Get()) {
                    follower->ProjectOntoSpline(*spline);
                }
            }
        }
        return;
    }
    case MovementState::SplineMovement: {
        helpers::Spline3DMovement* follower = m_follower.Get();
        if (!follower) {
            return;
        }
        if (follower->m_hasReachedEnd) {
            LeaveTrack();
        } else if (InputEnabled) {
            // While the input is held, a speed above the default is kept: with a default of 6, a
            // speed of 9 stays 9. Letting go sets 0, so the next press starts again from 6. With
            // InputEnabled off the speed is left as others set it.
            if (m_input && m_input->WantsToMoveForward()) {
                follower->m_speed = std::max(follower->m_speed, follower->m_defaultSpeed);
            } else {
                follower->m_speed = 0.f;
            }
        }
        return;
    }
    case MovementState::FreeMovement:
    case MovementState::Static:
        return;
    }
}

void Mover::LeaveTrack() {
    m_animState = AnimState::Walking;
    m_state = MovementState::FreeMovement;
    if (helpers::Spline3DMovement* follower = m_follower.Get()) {
        follower->SetEnabled(false);
    }
    if (engine::Rigidbody* body = m_mainRigidbody.Get()) {
        body->SetIsKinematic(false);
    }
    // Fixes the heading for the whole free phase: later pushes and jumps follow this direction
    // even if the body turns.
    m_moveDirNoSpline = GetTransform().Forward();
}

void Mover::FixedUpdate() {
    // Done once, and only while the limbs are still out. If the runner died before its first
    // physics step, the pose taken in Start is used.
    if (!m_limbJointPoseStepped) {
        m_limbJointPoseStepped = true;
        if (m_limbPhase == LimbPhase::OutOfWorld) {
            RecordLimbJointPose();
        }
    }
    // Has to precede the check below, which returns for a dead runner, and only a ragdoll start
    // sets JoinPending.
    if (m_limbPhase == LimbPhase::JoinPending) {
        BeginLimbJoin();
    }
    if (!LevelIsPlaying() || m_isDead || m_state != MovementState::FreeMovement) {
        return;
    }
    engine::Rigidbody* body = m_mainRigidbody.Get();
    if (!body) {
        return;
    }
    const GameManagerData& data = GameManager::Data();
    const FreeMovementParams& params = data.m_freeMovementParams;
    const int hits = helpers::HelperFunctions::RaycastAllSorted(body->Position(), engine::Vec3::kDown,
                                                                data.m_groundCheckRayLength, s_hits,
                                                                static_cast<int>(data.m_groundLayers.value));
    const bool grounded = hits > 0;
    // Landing ends the forward push that a jump began. It also means that a jump from the ground
    // needs real input, because the held flag is already cleared when the test below runs.
    if (grounded) {
        m_animState = AnimState::Walking;
        m_holdForwardInput = false;
    }
    if ((InputEnabled && m_input && m_input->WantsToMoveForward()) || m_holdForwardInput) {
        // Inside a jump trigger on the ground the input jumps instead of accelerating; in the air,
        // or outside such a trigger, it pushes forward.
        if (grounded && JumpTriggerCount >= 1) {
            if (JumpInternal()) {
                m_animState = AnimState::Jumping;
            }
        } else {
            body->AddForce(m_moveDirNoSpline * params.acceleration, engine::ForceMode::VelocityChange);
        }
    }
    body->AddForce(engine::Vec3::kDown * params.extraGravityScale, engine::ForceMode::Acceleration);
    // The velocity read here does not contain this step's forces yet; only the horizontal part is limited.
    const Vector3 v = body->Velocity();
    engine::Vector2 horizontal(v.x, v.z);
    const float length = glm::length(horizontal);
    // Scales x and z together, so the heading is kept and falling is not slowed. With maxSpeed 5,
    // a velocity of (6, -2, 8) has horizontal length 10 and becomes (3, -2, 4). The second test
    // keeps a zero length out of the division.
    if (length > params.maxSpeed && length > 0.f) {
        horizontal *= params.maxSpeed / length;
    }
    body->SetVelocity({horizontal.x, v.y, horizontal.y});
}

// Gives the impulse along the fixed heading and upwards, using the scales last set on the runner,
// for example by Attach. It leaves m_animState alone so that each caller picks the animation, and
// returns false without any effect outside FreeMovement.
bool Mover::JumpInternal() {
    if (m_state != MovementState::FreeMovement) {
        return false;
    }
    if (engine::Rigidbody* body = m_mainRigidbody.Get()) {
        body->AddForce(engine::Vec3::kUp * m_jumpUpScale + m_moveDirNoSpline * m_jumpForwardScale,
                       engine::ForceMode::Impulse);
    }
    // Keeps FixedUpdate pushing forward after the input is released, until a step finds ground
    // below.
    m_holdForwardInput = true;
    return true;
}

void Mover::Jump() {
    if (JumpInternal()) {
        m_animState = AnimState::Jumping;
    }
}

void Mover::JumpWithoutAnimationChange() {
    JumpInternal();
}

void Mover::Attach(engine::Transform& point, float jumpForwardScale, float jumpUpScale,
                   const Vector3& offset) {
    // Only a free runner can grab a point; the cooldown keeps it from being caught again right
    // after letting go.
    if (m_state != MovementState::FreeMovement ||
        m_attachCooldownTimer.State() == helpers::TimerState::Running) {
        return;
    }
    m_attachTransform = &point;
    m_animState = AnimState::Hanging;
    m_state = MovementState::Attached;
    m_attachOffset = offset;
    // Counted from the grab, not the release: with a cooldown of 1, hanging for 0.4 leaves 0.6
    // after letting go.
    m_attachCooldownTimer.Start(GameManager::Data().m_attachCooldown);
    if (engine::Rigidbody* body = m_mainRigidbody.Get()) {
        // Update places the body on the point each frame, so forces must not move it meanwhile.
        body->SetIsKinematic(true);
    }
    // Stored for the jump that Update makes when the runner lets go.
    m_jumpForwardScale = jumpForwardScale;
    m_jumpUpScale = jumpUpScale;
}

void Mover::Detach() {
    if (m_state != MovementState::Attached) {
        return;
    }
    m_attachTransform = nullptr;
    // Remains until FixedUpdate finds ground and sets Walking, unless a jump or another state
    // changes it first.
    m_animState = AnimState::Detaching;
    m_state = MovementState::FreeMovement;
    if (engine::Rigidbody* body = m_mainRigidbody.Get()) {
        body->SetIsKinematic(false);
    }
}

// Starts the blend from whatever state the runner is in. The target is computed once here, and
// Update closes the gap to that fixed point before handing over to the follower.
void Mover::SetOntoSpline(engine::TrackSpline& spline) {
    m_pendingSpline = &spline;
    m_animState = AnimState::Walking;
    m_state = MovementState::LerpToSpline;
    if (engine::Rigidbody* body = m_mainRigidbody.Get()) {
        body->SetIsKinematic(true);
    }
    if (helpers::Spline3DMovement* follower = m_follower.Get()) {
        float distance = 0.f;
        follower->GetProjectOntoSplineResult(spline, m_lerpToSplineTargetPos, m_lerpToSplineTargetRotation,
                                             distance);
    }
    m_lerpToSplineTimer.Start(GameManager::Data().m_moverLerpToSplineDuration);
}

void Mover::OnCollisionEnter(const engine::Collision& collision) {
    // Looked up each time: the project settings (and so the layer numbers) belong to the running engine.
    const int obstacleLayer = engine::LayerMask::NameToLayer("Obstacle");
    // A negative number means that there is no such layer, and then no contact kills.
    if (collision.gameObject && obstacleLayer >= 0 && collision.gameObject->Layer() == obstacleLayer) {
        Die(true);
    }
}

void Mover::Die(bool ragdoll) {
    // Several contacts can arrive for one crash; only the first may take a life and start the
    // timer.
    if (m_isDead) {
        return;
    }
    // Nothing in this class clears the flag again.
    m_isDead = true;
    m_numLifes -= 1;
    m_timerRespawn.Start(GameManager::Data().m_respawnDelay);
    if (ragdoll) {
        StartRagdoll();
    }
    // Raised last, so listeners see the reduced lives and the started ragdoll. With 1 life the
    // count is now 0 and respawn is false; with 3 it is 2 and respawn is true.
    OnDeath.Invoke(this, m_numLifes > 0);
}

void Mover::StartRagdoll() {
    m_state = MovementState::Static;
    // The follower and the animator are both switched off so that neither overwrites the pose that
    // physics gives the body and limbs.
    if (helpers::Spline3DMovement* follower = m_follower.Get()) {
        follower->SetEnabled(false);
    }
    if (engine::Animator* animator = m_animatorCharacter.Get()) {
        animator->SetEnabled(false);
    }
    if (m_limbPhase != LimbPhase::InWorld && m_limbPhase != LimbPhase::OutOfWorld) {
        return; // already falling, or about to
    }
    // For limbs still in the world this release is enough. Those outside are made kinematic again
    // by BeginLimbJoin for the joining step and released by FinishLimbJoin.
    for (const engine::Ref<engine::Rigidbody>& limb : m_ragdollRigidbodies) {
        if (engine::Rigidbody* body = limb.Get()) {
            body->SetIsKinematic(false);
        }
    }
    // Limbs out of the world join it in the next physics step (see BeginLimbJoin).
    m_limbPhase = m_limbPhase == LimbPhase::OutOfWorld ? LimbPhase::JoinPending : LimbPhase::Falling;
}

// The limbs join the world over one physics step, as kinematic bodies that touch nothing, posed as
// when their joints would have connected on the runner's first step; the joints connect in that
// step. Right after it (before anything is drawn) they are put back where the animation left them
// and fall from there, at rest, in the next step.
void Mover::BeginLimbJoin() {
    // Negative when the project has no such layer; the limbs then keep their own.
    const int noCollision = engine::LayerMask::NameToLayer("NoCollision");
    m_limbFallPositions.clear();
    m_limbFallRotations.clear();
    m_limbFallLayers.clear();
    for (size_t i = 0; i < m_ragdollRigidbodies.size(); ++i) {
        engine::Rigidbody* body = m_ragdollRigidbodies[i].Get();
        // Placeholders keep the three fall lists in step with the limb indices.
        if (!body) {
            m_limbFallPositions.emplace_back(0.f);
            m_limbFallRotations.push_back(engine::Quat::Identity());
            m_limbFallLayers.push_back(0);
            continue;
        }
        engine::Transform& t = body->GetTransform();
        // The animated pose and layer must be saved before the lines below overwrite them. The
        // joint pose at i exists because JoinPending is reached only after Start has recorded the
        // poses.
        m_limbFallPositions.push_back(t.LocalPosition());
        m_limbFallRotations.push_back(t.LocalRotation());
        m_limbFallLayers.push_back(body->GetGameObject().Layer());
        t.SetLocalPositionAndRotation(m_limbJointPositions[i], m_limbJointRotations[i]);
        body->SetIsKinematic(true);
        if (noCollision >= 0) {
            body->GetGameObject().SetLayer(noCollision);
        }
    }
    // Only after every limb is posed, since the joints measure their limits from the pose at
    // connection.
    m_limbs.EnterWorld();
    m_limbPhase = LimbPhase::Joining;
    StartCoroutine(FinishLimbJoinAfterStep());
}

engine::Coroutine Mover::FinishLimbJoinAfterStep() {
    // Resumes after the physics step, by which time the joints have connected.
    co_await engine::WaitForFixedUpdate{};
    FinishLimbJoin();
}

void Mover::FinishLimbJoin() {
    for (size_t i = 0; i < m_ragdollRigidbodies.size(); ++i) {
        if (engine::Rigidbody* body = m_ragdollRigidbodies[i].Get()) {
            body->GetTransform().SetLocalPositionAndRotation(m_limbFallPositions[i], m_limbFallRotations[i]);
            body->GetGameObject().SetLayer(m_limbFallLayers[i]);
        }
    }
    // A second loop, so that every limb is back in its fall pose before the first one turns
    // dynamic.
    for (const engine::Ref<engine::Rigidbody>& limb : m_ragdollRigidbodies) {
        if (engine::Rigidbody* body = limb.Get()) {
            body->SetIsKinematic(false); // placed at its transform, at rest
        }
    }
    m_limbPhase = LimbPhase::Falling;
}

// The other phases need nothing here: in JoinPending, for instance, no limb has been moved yet.
void Mover::OnDisable() {
    // The routine stops with the component: the limbs must not stay in their joint pose.
    if (m_limbPhase == LimbPhase::Joining) {
        FinishLimbJoin();
    }
}

void Mover::RespawnStep() {
    if (!m_timerRespawn.Elapsed()) {
        return;
    }
    // Stopped before acting, so the request is not repeated on the next frame.
    m_timerRespawn.Stop();
    if (m_numLifes <= 0) {
        engine::Destroy(&GetGameObject());
        return;
    }
    if (LevelManager* level = LevelManager::Instance()) {
        level->RespawnMover(*this);
    }
}

// Call it after this runner's Awake: until the follower is found, the default speed and the side
// offset are dropped. The lives copied already lack the one lost in the death.
void Mover::CopyConstruct(const Mover& source) {
    SetDefaultSpeed(source.DefaultSpeed());
    m_speedLerpFactor = source.m_speedLerpFactor;
    m_numLifes = source.m_numLifes;
    if (helpers::Spline3DMovement* follower = m_follower.Get()) {
        if (const helpers::Spline3DMovement* from = source.m_follower.Get()) {
            follower->m_horizontalPosOffset = from->m_horizontalPosOffset;
        }
    }
}

// Has no level check, so the animation speed still eases to 0 on a track after Update has set the
// speed to 0. States other than track and free movement also aim for 0.
void Mover::LateUpdate() {
    float normalised = 0.f;
    if (m_state == MovementState::SplineMovement) {
        // A track speed relative to the cruising speed; a runner without one reads as standing.
        const float cruise = DefaultSpeed();
        normalised = cruise != 0.f ? Speed() / cruise : 0.f;
    } else if (m_state == MovementState::FreeMovement) {
        const float maxSpeed = GameManager::Data().m_freeMovementParams.maxSpeed;
        const engine::Rigidbody* body = m_mainRigidbody.Get();
        // Uses the full velocity, vertical part included, so a fast fall can exceed 1.
        normalised = body && maxSpeed != 0.f ? glm::length(body->Velocity()) / maxSpeed : 0.f;
    }
    // The override hides m_animState without changing it, so clearing it shows the current state
    // at once.
    const AnimState value = m_animStateOverride.value_or(m_animState);
    // With a factor of 5 and a frame of 0.02, t is 0.1: from 0 towards 1 the value goes to 0.1,
    // then 0.19. The clamp stops a long frame from overshooting: 0.3 would give 1.5.
    const float t = engine::Mathf::Clamp01(m_speedLerpFactor * engine::Time::DeltaTime());
    m_animatorSpeed = m_animatorSpeed + (normalised - m_animatorSpeed) * t;
    if (engine::Animator* animator = m_animatorCharacter.Get()) {
        animator->SetInteger(kAnimStateHash, static_cast<int32_t>(value));
        animator->SetFloat(kSpeedHash, m_animatorSpeed);
    }
}

// Parents are not searched, so a collider on a limb's object gives null unless that object has its
// own Mover.
Mover* RunnerOf(const engine::Collider& collider) {
    return collider.GetGameObject().GetComponent<Mover>();
}

} // namespace game
