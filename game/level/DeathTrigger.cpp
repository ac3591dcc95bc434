/*
 * Hands the runner found on an entering collider to Die along with the reflected ragdoll flag; a
 * collider that yields no runner is ignored.
 */
#include "game/level/DeathTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "game/runner/Mover.h"

namespace game {

void DeathTrigger::Reflect(engine::TypeBuilder<DeathTrigger>& t) {
    t.Field("m_ragdollOnDeath", &DeathTrigger::m_ragdollOnDeath);
}

void DeathTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Mover* runner = RunnerOf(other)) {
        runner->Die(m_ragdollOnDeath);
    }
}

} // namespace game
