// Timer: a countdown that never updates itself. Its owner starts it, advances it once per frame or
// physics step with the update that matches the time source it wants, and polls Elapsed, State or
// Progress. Constant time and allocation-free.
#pragma once

#include "engine/core/Time.h"

#include <cstdint>

namespace helpers {

enum class TimerState : int32_t {
    Disabled = 0, ///< not started, or stopped
    Running = 1,  ///< counting
    Elapsed = 2,  ///< time spent has passed the duration; stays so until restarted or stopped
    Paused = 3,   ///< counting suspended
};

class Timer {
public:
    /// Restarts from zero in any state. realTime is only recorded; the real-time start is read always.
    void Start(float duration, bool realTime = false) {
        m_state = TimerState::Running;
        m_timer = 0.f;
        m_duration = duration;
        m_realTime = realTime;
        m_realTimeStarted = engine::Time::RealtimeSinceStartup();
    }
    /// Time spent and duration keep their values.
    void Stop() { m_state = TimerState::Disabled; }
    void Pause() {
        if (m_state == TimerState::Running || m_state == TimerState::Elapsed) {
            m_state = TimerState::Paused;
        }
    }
    void Unpause() {
        if (m_state == TimerState::Paused) {
            m_state = TimerState::Running;
        }
    }

    /// Scaled frame time.
    void Update() { UpdateInternal(engine::Time::DeltaTime()); }
    /// Frame time unaffected by the time scale.
    void UpdateUnscaled() { UpdateInternal(engine::Time::UnscaledDeltaTime()); }
    /// The physics step length (scaled).
    void FixedUpdate() { UpdateInternal(engine::Time::FixedDeltaTime()); }
    /// The physics step length unaffected by the time scale.
    void FixedUpdateUnscaled() { UpdateInternal(engine::Time::FixedUnscaledDeltaTime()); }
    /// Time spent = real time since the last Start (paused intervals included).
    void UpdateRealTime() {
        if (m_state != TimerState::Running) {
            return;
        }
        m_timer = engine::Time::RealtimeSinceStartup() - m_realTimeStarted;
        if (m_timer > m_duration) {
            m_state = TimerState::Elapsed;
        }
    }

    /// Lengthens (or shortens) the duration in any state; the state does not change.
    void AddTime(float duration) { m_duration += duration; }

    bool Elapsed() const { return m_state == TimerState::Elapsed; }
    TimerState State() const { return m_state; }
    /// 1 when stopped or with a zero duration, else time spent / duration clamped to [0, 1].
    float Progress() const {
        if (m_state == TimerState::Disabled || m_duration == 0.f) {
            return 1.f;
        }
        const float p = m_timer / m_duration;
        return p < 0.f ? 0.f : (p > 1.f ? 1.f : p);
    }
    float Duration() const { return m_duration; }
    float TimeSpent() const { return m_timer; }

private:
    void UpdateInternal(float deltaTime) {
        if (m_state != TimerState::Running) {
            return;
        }
        m_timer += deltaTime;
        if (m_timer > m_duration) {
            m_state = TimerState::Elapsed;
        }
    }

    TimerState m_state = TimerState::Disabled;
    float m_timer = 0.f;
    float m_duration = 0.f;
    bool m_realTime = false;
    float m_realTimeStarted = 0.f;
};

} // namespace helpers
