// The trigger volumes a course is dressed with: jumping, speed and animation changes, hanging from
// moving points, switching tracks, dying and finishing. Each reacts to colliders entering (and the
// jump trigger also leaving) its volume during the physics step, whatever the level's state; a
// runner is found by its Mover on the entering collider's own object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/spline/TrackSpline.h"
#include "game/runner/MoverTypes.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace game {

class JumpTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(JumpTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<JumpTrigger>& t);
    float m_jumpForwardScale = 5.f;
    float m_jumpUpScale = 5.f;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

enum class SpeedTriggerInputState : int32_t { None = 0, Enable = 1, Disable = 2 };
ENGINE_ENUM_NAMES(SpeedTriggerInputState, {{0, "None"}, {1, "Enable"}, {2, "Disable"}})

class SpeedTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(SpeedTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SpeedTrigger>& t);
    bool m_OverrideSpeed = true;
    float m_speed = 10.f;
    bool m_changeAnimationState = false;
    AnimState m_animState = AnimState::Walking;
    SpeedTriggerInputState m_inputState = SpeedTriggerInputState::None;
    void OnTriggerEnter(engine::Collider& other) override;
};

/// The attachment point is this trigger's own object, which typically moves.
class AttachTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(AttachTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AttachTrigger>& t);
    float m_jumpForwardScale = 20.f;
    float m_jumpUpScale = 10.f;
    /// Offset from this object while hanging (only y and z take effect).
    engine::Vector3 m_attachOffset{0.f};
    void OnTriggerEnter(engine::Collider& other) override;
};

class DeathTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(DeathTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<DeathTrigger>& t);
    bool m_ragdollOnDeath = true;
    void OnTriggerEnter(engine::Collider& other) override;
};

/// The player entering wins the level; a rival entering first fails it.
class FinishTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(FinishTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<FinishTrigger>& t);
    /// Something to turn when the player finishes (a gate, a flag); optional.
    engine::Ref<engine::Transform> m_transformToRotateOnWin;
    /// Its target local rotation, Euler degrees.
    engine::Vector3 m_rotationAngles{0.f};
    float m_rotationDuration = 0.3f;
    void OnTriggerEnter(engine::Collider& other) override;
};

class SplineEnterTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(SplineEnterTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SplineEnterTrigger>& t);
    engine::Ref<engine::TrackSpline> m_spline;
    void OnTriggerEnter(engine::Collider& other) override;
};

/// Carries whatever is tagged "Player" while it stands on the platform, by parenting it.
class MovingPlatform : public engine::Behaviour {
    ENGINE_COMPONENT(MovingPlatform, engine::Behaviour)
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Update() override;

private:
    engine::Ref<engine::Transform> m_prevparent;
    engine::Ref<engine::GameObject> m_otherObject;
    engine::Ref<engine::Rigidbody> m_playerRigidbody;
};

} // namespace game
