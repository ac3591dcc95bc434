// DeathTrigger: a volume that kills a runner entering it, with or without a ragdoll.
// It reacts to colliders entering its volume during the physics step, whatever the level's state;
// a runner is found by its Mover on the entering collider's own object.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Collider;
} // namespace engine

namespace game {

class DeathTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(DeathTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<DeathTrigger>& t);
    bool m_ragdollOnDeath = true;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
