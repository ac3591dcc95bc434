/*
 * Implements the course's trigger volumes, which share one pattern: an entering collider is
 * resolved to a runner, and the trigger then writes to that runner or calls it. Most keep no state
 * of their own, so effects such as speed, scales and the last checkpoint live on the runner and
 * outlast the visit. FinishTrigger reports to the current LevelManager instead, and MovingPlatform
 * works on the tagged object and remembers what it carries between entry, the next updates and
 * exit.
 */
#include "game/level/LevelTriggers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "game/camera/CameraPoint.h"
#include "game/level/CheckPoint.h"
#include "game/level/LevelManager.h"
#include "game/runner/AIInput.h"
#include "game/runner/Mover.h"

namespace game {

namespace {
/// The runner on the collider's own object, or null.
Mover* RunnerOf(engine::Collider& collider) {
    // Looks at this one object only, so a collider on a child object, such as a limb, does not
    // count as the runner.
    return collider.gameObject().GetComponent<Mover>();
}
} // namespace

void JumpTrigger::Reflect(engine::TypeBuilder<JumpTrigger>& t) {
    t.Field("m_jumpForwardScale", &JumpTrigger::m_jumpForwardScale)
        .Field("m_jumpUpScale", &JumpTrigger::m_jumpUpScale);
}

void JumpTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Mover* runner = RunnerOf(other)) {
        // Counting rather than setting a flag lets volumes overlap: after entering two and leaving
        // the first, the count is 1, not 0.
        runner->JumpTriggerCount += 1;
        runner->m_jumpForwardScale = m_jumpForwardScale;
        runner->m_jumpUpScale = m_jumpUpScale;
    }
}

void JumpTrigger::OnTriggerExit(engine::Collider& other) {
    if (Mover* runner = RunnerOf(other)) {
        runner->JumpTriggerCount -= 1; // the scales stay
    }
}

void SpeedTrigger::Reflect(engine::TypeBuilder<SpeedTrigger>& t) {
    t.Field("m_OverrideSpeed", &SpeedTrigger::m_OverrideSpeed)
        .Field("m_speed", &SpeedTrigger::m_speed)
        .Field("m_changeAnimationState", &SpeedTrigger::m_changeAnimationState)
        .Field("m_animState", &SpeedTrigger::m_animState)
        .Field("m_inputState", &SpeedTrigger::m_inputState);
}

void SpeedTrigger::OnTriggerEnter(engine::Collider& other) {
    Mover* runner = RunnerOf(other);
    if (!runner) {
        return;
    }
    if (m_OverrideSpeed) {
        // The default speed is changed along with the current one, so the new speed is also what
        // the runner has as its default after leaving; there is no exit handler to put the old one
        // back.
        runner->SetSpeed(m_speed);
        runner->SetDefaultSpeed(m_speed);
    }
    // Every speed trigger touches the override: one that sets none clears an earlier one.
    if (m_changeAnimationState) {
        runner->SetAnimationStateOverride(m_animState);
    } else {
        runner->ClearAnimationStateOverride();
    }
    // None falls through both tests and leaves the input as an earlier trigger set it.
    if (m_inputState == SpeedTriggerInputState::Disable) {
        runner->InputEnabled = false;
    } else if (m_inputState == SpeedTriggerInputState::Enable) {
        runner->InputEnabled = true;
    }
}

void AttachTrigger::Reflect(engine::TypeBuilder<AttachTrigger>& t) {
    t.Field("m_jumpForwardScale", &AttachTrigger::m_jumpForwardScale)
        .Field("m_jumpUpScale", &AttachTrigger::m_jumpUpScale)
        .Field("m_attachOffset", &AttachTrigger::m_attachOffset);
}

void AttachTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    Mover* runner = RunnerOf(other);
    // Layer 11 (the ragdoll limbs) never searches upwards: a limb must not hang its runner.
    if (!runner && go.layer() != 11 && go.parent()) {
        // The search starts at the parent because the collider's own object has already been
        // checked. This lets a runner be hung by a collider on a child object, which the other
        // triggers here ignore.
        runner = go.parent()->GetComponentInParent<Mover>(true);
    }
    if (runner) {
        // The runner is given this trigger's transform rather than a fixed position, as the
        // attachment point may move.
        runner->Attach(transform(), m_jumpForwardScale, m_jumpUpScale, m_attachOffset);
    }
}

void DeathTrigger::Reflect(engine::TypeBuilder<DeathTrigger>& t) {
    t.Field("m_ragdollOnDeath", &DeathTrigger::m_ragdollOnDeath);
}

void DeathTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Mover* runner = RunnerOf(other)) {
        runner->Die(m_ragdollOnDeath);
    }
}

void FinishTrigger::Reflect(engine::TypeBuilder<FinishTrigger>& t) {
    t.Field("m_transformToRotateOnWin", &FinishTrigger::m_transformToRotateOnWin)
        .Field("m_rotationAngles", &FinishTrigger::m_rotationAngles)
        .Field("m_rotationDuration", &FinishTrigger::m_rotationDuration);
}

void FinishTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    LevelManager* level = LevelManager::Instance();
    // The player test comes first, so an object carrying both components would count as the
    // player.
    if (go.GetComponent<Player>()) {
        if (engine::Transform* gate = m_transformToRotateOnWin.Get()) {
            engine::Tweens::LocalRotate(*gate, m_rotationAngles, m_rotationDuration);
        }
        if (level) {
            // Win acts only while the level is Playing, so a player arriving after a rival does
            // not overturn the failure.
            level->Win();
        }
    } else if (go.GetComponent<AIInput>()) {
        if (level) {
            level->Fail();
        }
    }
}

void CheckPoint::Reflect(engine::TypeBuilder<CheckPoint>& t) {
    t.Field("m_cameraTrigger", &CheckPoint::m_cameraTrigger).Field("m_spline", &CheckPoint::m_spline);
}

void CheckPoint::OnTriggerEnter(engine::Collider& other) {
    if (Mover* runner = RunnerOf(other)) {
        // The latest checkpoint entered replaces the previous one, even if it lies earlier on the
        // course; RespawnMover reads this reference to choose the place and track.
        runner->LastCheckPoint = this;
    }
}

void SplineEnterTrigger::Reflect(engine::TypeBuilder<SplineEnterTrigger>& t) {
    t.Field("m_spline", &SplineEnterTrigger::m_spline);
}

void SplineEnterTrigger::OnTriggerEnter(engine::Collider& other) {
    Mover* runner = RunnerOf(other);
    engine::TrackSpline* spline = m_spline.Get();
    // With no track assigned the trigger does nothing and the runner stays on its present one.
    if (runner && spline) {
        runner->SetOntoSpline(*spline);
    }
}

void MovingPlatform::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!go.CompareTag("Player")) {
        return;
    }
    m_otherObject = &go;
    // Read before SetParent, which makes the platform the parent and would lose the value needed
    // on exit.
    m_prevparent = go.transform().parent();
    go.transform().SetParent(&transform(), true);
    if (engine::Rigidbody* body = go.GetComponent<engine::Rigidbody>()) {
        // Takes effect for the moment of attachment; Update switches it off again.
        body->SetIsKinematic(true);
    }
    m_playerRigidbody = other.attachedRigidbody();
}

void MovingPlatform::Update() {
    // Kinematic only until the next frame: being the platform's child is what carries the body.
    if (engine::Rigidbody* body = m_playerRigidbody.Get()) {
        // The reference is held until exit, so this runs every frame of the ride, not just the
        // first. Other code that makes the body kinematic meanwhile is overruled here.
        body->SetIsKinematic(false);
    }
}

void MovingPlatform::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!go.CompareTag("Player")) {
        return;
    }
    if (engine::GameObject* carried = m_otherObject.Get()) {
        // A null previous parent is passed on as it is, which covers a player that had no parent
        // when it stepped on.
        carried->transform().SetParent(m_prevparent.Get(), true);
    }
    if (engine::Rigidbody* body = go.GetComponent<engine::Rigidbody>()) {
        // Also done here because the exit may come before an Update has released the body.
        body->SetIsKinematic(false);
    }
    // Ends the per-frame release, leaving the body's kinematic setting to others once the ride is
    // over.
    m_playerRigidbody = nullptr;
}

} // namespace game
