/*
 * Applies up to three independent changes to an entering runner: speed, animation override and
 * input. There is no exit handler, so they last until something else changes them.
 */
#include "game/level/SpeedTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "game/runner/Mover.h"

namespace game {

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
        // Current and default speed are set together, so the two agree after this trigger.
        runner->SetSpeed(m_speed);
        runner->SetDefaultSpeed(m_speed);
    }
    // Every speed trigger touches the override: one that sets none clears an earlier one.
    if (m_changeAnimationState) {
        runner->SetAnimationStateOverride(m_animState);
    } else {
        runner->ClearAnimationStateOverride();
    }
    // None matches neither branch, so a trigger meant only for speed does not give back input that
    // an earlier one disabled.
    if (m_inputState == SpeedTriggerInputState::Disable) {
        runner->InputEnabled = false;
    } else if (m_inputState == SpeedTriggerInputState::Enable) {
        runner->InputEnabled = true;
    }
}

} // namespace game
