// JumpTrigger: a volume that makes a runner entering it jump (scaled forward and up); the runner
// leaving it lands again.
// It reacts to colliders entering its volume during the physics step, whatever the level's state;
// a runner is found by its Mover on the entering collider's own object.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Collider;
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

} // namespace game
