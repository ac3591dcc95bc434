/*
 * Keeps a count on the runner of the jump volumes it is inside and hands it this volume's scales
 * on entry.
 */
#include "game/level/JumpTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "game/runner/Mover.h"

namespace game {

void JumpTrigger::Reflect(engine::TypeBuilder<JumpTrigger>& t) {
    t.Field("m_jumpForwardScale", &JumpTrigger::m_jumpForwardScale)
        .Field("m_jumpUpScale", &JumpTrigger::m_jumpUpScale);
}

void JumpTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Mover* runner = RunnerOf(other)) {
        // A count copes with overlapping volumes: entering two gives 2, and leaving one still
        // leaves 1. The scales come from the volume entered last.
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

} // namespace game
