/*
 * Update advances the timer by unscaled time and, once it has elapsed, frees the pool handle or
 * destroys the object.
 */
#include "helpers/DestroyTimer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/TypeBuilder.h"

namespace helpers {

void DestroyTimer::Reflect(engine::TypeBuilder<DestroyTimer>& t) {
    t.Field("m_duration", &DestroyTimer::m_duration).Field("m_autoStart", &DestroyTimer::m_autoStart);
}

void DestroyTimer::StartTimer() {
    const TimerState state = m_timer.State();
    // A second call during a countdown changes nothing; SetTimer is the way to restart one midway.
    if (state == TimerState::Disabled || state == TimerState::Elapsed) {
        m_timer.Start(m_duration);
    }
}

void DestroyTimer::SetTimer(float time) {
    m_timer.Start(time);
}

float DestroyTimer::GetTimer() const {
    return m_timer.TimeSpent();
}

void DestroyTimer::CreateWithObjectHandle(const ObjectHandle& handle) {
    m_handle = handle;
}

void DestroyTimer::Start() {
    if (m_autoStart) {
        StartTimer();
    }
}

void DestroyTimer::Update() {
    m_timer.UpdateUnscaled();
    if (!m_timer.Elapsed()) {
        return;
    }
    // Stopped before the copy is given back, so its next borrower does not receive a countdown
    // that has already elapsed.
    m_timer.Stop();
    if (m_handle.IsValid()) {
        m_handle.Free();
    } else {
        engine::Destroy(&GetGameObject());
    }
}

} // namespace helpers
