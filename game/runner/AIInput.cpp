/*
 * Decides when a rival walks by stopping it through one shared timer, m_timerStay. Each rule owns
 * a delay timer: the random rule arms its own in Start, while the obstacle rules are armed by
 * AICheckTrigger, which passes its trigger events to the AIInput above it. Update advances the
 * timers and, when a delay elapses, starts or stops m_timerStay. WantsToMoveForward only reads
 * that timer's state.
 */
#include "game/runner/AIInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/TypeBuilder.h"
#include "game/runner/Mover.h"

namespace game {

namespace {
float RandomDelay(const AITimerSettings& rule) {
    return engine::Random::Range(rule.delayMin, rule.delayMax);
}
float RandomDuration(const AITimerSettings& rule) {
    return engine::Random::Range(rule.durationMin, rule.durationMax);
}
} // namespace

// The timer is left out of the registered fields: it is running state, not a setting.
void AITimerSettings::Reflect(engine::TypeBuilder<AITimerSettings>& t) {
    t.Field("enabled", &AITimerSettings::enabled)
        .Field("delayMin", &AITimerSettings::delayMin)
        .Field("delayMax", &AITimerSettings::delayMax)
        .Field("durationMin", &AITimerSettings::durationMin)
        .Field("durationMax", &AITimerSettings::durationMax);
}

void AIInput::Reflect(engine::TypeBuilder<AIInput>& t) {
    t.Field("m_randomStay", &AIInput::m_randomStay)
        .Field("m_stayOnObstacleEnter", &AIInput::m_stayOnObstacleEnter)
        .Field("m_walkOnObstacleExit", &AIInput::m_walkOnObstacleExit);
}

void AIInput::Awake() {
    m_moverRef = GetComponent<Mover>();
}

void AIInput::Start() {
    if (m_randomStay.enabled) {
        m_randomStay.timer.Start(RandomDelay(m_randomStay));
    }
}

bool AIInput::WantsToMoveForward() {
    return m_timerStay.State() != helpers::TimerState::Running;
}

void AIInput::Update() {
    // Runs whatever the level's state: the schedule starts when the level is created.
    m_timerStay.Update();
    if (m_randomStay.enabled) {
        m_randomStay.timer.Update();
        if (m_randomStay.timer.Elapsed()) {
            // Drawn once because both timers need the same value: a stay of 1 with a delay of 2
            // sets the rule's timer to 3.
            const float stay = RandomDuration(m_randomStay);
            m_timerStay.Start(stay);
            // The next random stop begins one delay after this one ends.
            m_randomStay.timer.Start(stay + RandomDelay(m_randomStay));
        }
    }
    if (m_stayOnObstacleEnter.enabled) {
        m_stayOnObstacleEnter.timer.Update();
        if (m_stayOnObstacleEnter.timer.Elapsed()) {
            m_timerStay.Start(RandomDuration(m_stayOnObstacleEnter));
            m_stayOnObstacleEnter.timer.Stop();
        }
    }
    // Checked last, so when both obstacle delays elapse in one frame the rival walks.
    if (m_walkOnObstacleExit.enabled) {
        m_walkOnObstacleExit.timer.Update();
        if (m_walkOnObstacleExit.timer.Elapsed()) {
            // Ends the current stop whichever rule began it, a random one included.
            m_timerStay.Stop();
            m_walkOnObstacleExit.timer.Stop();
        }
    }
}

void AIInput::OnChildTriggerEnter(engine::Collider&) {
    // Only a Disabled timer is armed, so a second obstacle arriving during the delay does not push
    // the stop back.
    if (m_stayOnObstacleEnter.enabled &&
        m_stayOnObstacleEnter.timer.State() == helpers::TimerState::Disabled) {
        m_stayOnObstacleEnter.timer.Start(RandomDelay(m_stayOnObstacleEnter));
    }
}

void AIInput::OnChildTriggerExit(engine::Collider&) {
    if (m_walkOnObstacleExit.enabled && m_walkOnObstacleExit.timer.State() == helpers::TimerState::Disabled) {
        m_walkOnObstacleExit.timer.Start(RandomDelay(m_walkOnObstacleExit));
    }
}

void AICheckTrigger::Awake() {
    m_input = GetGameObject().GetComponentInParent<AIInput>(true);
}

void AICheckTrigger::OnTriggerEnter(engine::Collider& other) {
    if (AIInput* input = m_input.Get()) {
        input->OnChildTriggerEnter(other);
    }
}

void AICheckTrigger::OnTriggerExit(engine::Collider& other) {
    if (AIInput* input = m_input.Get()) {
        input->OnChildTriggerExit(other);
    }
}

} // namespace game
