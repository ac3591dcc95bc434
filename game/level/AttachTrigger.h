// AttachTrigger: a moving point (a hanging bar) that a runner entering it hangs from until it jumps
// off.
// It reacts to colliders entering its volume during the physics step, whatever the level's state;
// a runner is found by its Mover on the entering collider's own object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
} // namespace engine

namespace game {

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

} // namespace game
