#include "helpers/TimeScaleManager.h"

#include "engine/core/Debug.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace helpers {

engine::Callback<> TimeScaleManager::OnPause;
engine::Callback<> TimeScaleManager::OnUnpause;
engine::Ref<TimeScaleManager> TimeScaleManager::s_instance;
int TimeScaleManager::m_refCount = 0;
Timer TimeScaleManager::m_slowMotionTimer;
float TimeScaleManager::m_fixedDeltaTimeDefault = 0.f;
bool TimeScaleManager::m_wait = false;
float TimeScaleManager::m_prevTimeScale = 0.f;
float TimeScaleManager::s_timeScaleBeforePause = 1.f;
int TimeScaleManager::m_curveIndex = 0;
TimeScaleManager::SlowMotionRequest TimeScaleManager::m_requestedSlowMo = SlowMotionRequest::None;
int TimeScaleManager::m_requestedCurveIndex = 0;

void TimeScaleManager::Reflect(engine::TypeBuilder<TimeScaleManager>& t) {
    t.Field("m_slowMotionTimeScaleCurves", &TimeScaleManager::m_slowMotionTimeScaleCurves)
        .Field("m_slowMotionDuration", &TimeScaleManager::m_slowMotionDuration)
        .Field("m_slowMotionSmallerTimeScaleTreshold",
               &TimeScaleManager::m_slowMotionSmallerTimeScaleTreshold);
}

void TimeScaleManager::ResetStaticState() {
    OnPause.Clear();
    OnUnpause.Clear();
    m_refCount = 0;
    m_slowMotionTimer = Timer{};
    m_wait = false;
    m_prevTimeScale = 0.f;
    s_timeScaleBeforePause = 1.f;
    m_curveIndex = 0;
    m_requestedSlowMo = SlowMotionRequest::None;
    m_requestedCurveIndex = 0;
}

void TimeScaleManager::Awake() {
    if (s_instance.Get() && s_instance.Get() != this) {
        engine::Destroy(&GetGameObject());
        return;
    }
    s_instance = this;
    m_fixedDeltaTimeDefault = engine::Time::FixedDeltaTime();
}

void TimeScaleManager::OnDestroy() {
    if (s_instance.Get() == this) {
        s_instance = nullptr;
    }
}

void TimeScaleManager::Pause() {
    if (m_refCount == 0) {
        s_timeScaleBeforePause = engine::Time::TimeScale();
        engine::Time::SetTimeScale(0.f);
        OnPause.Invoke();
    }
    ++m_refCount;
}

void TimeScaleManager::Unpause() {
    if (m_refCount == 0) {
        return;
    }
    --m_refCount;
    if (m_refCount == 0) {
        // A slow-motion run in progress (running or held) goes on at the speed it had; the per-frame
        // step only moves a running one along its curve, so a held run would otherwise stay at 1.
        const bool runInProgress = m_slowMotionTimer.State() != TimerState::Disabled;
        engine::Time::SetTimeScale(runInProgress ? s_timeScaleBeforePause : 1.f);
        OnUnpause.Invoke();
    }
}

bool TimeScaleManager::IsPaused() {
    return engine::Time::TimeScale() == 0.f;
}

void TimeScaleManager::SetSlowMotionEnabled(bool on, int curveIndex) {
    m_requestedSlowMo = on ? SlowMotionRequest::Enable : SlowMotionRequest::Disable;
    m_requestedCurveIndex = curveIndex;
}

bool TimeScaleManager::IsSlowMotionEnabled() {
    return m_requestedSlowMo == SlowMotionRequest::Enable;
}

void TimeScaleManager::StartSlowMotion(bool wait, int curveIndex) {
    if (m_slowMotionTimer.State() != TimerState::Disabled) {
        return;
    }
    TimeScaleManager* self = s_instance.Get();
    if (!self) {
        engine::Debug::LogWarning("TimeScaleManager: no instance; slow motion not started");
        return;
    }
    if (curveIndex < 0 || curveIndex >= static_cast<int>(self->m_slowMotionTimeScaleCurves.size())) {
        // The run still takes place (and a standing request keeps its rhythm), at time scale 1.
        engine::Debug::LogError(engine::Format("TimeScaleManager: no slow-motion curve {0} ({1} curves)",
                                               curveIndex, self->m_slowMotionTimeScaleCurves.size()));
    }
    m_slowMotionTimer.Start(self->m_slowMotionDuration);
    m_wait = wait;
    engine::Time::SetTimeScale(self->GetNextSlowMotionTimeScale());
    m_prevTimeScale = engine::Time::TimeScale();
    // Set after the first value: that one still comes from the previous run's curve at progress 0.
    m_curveIndex = curveIndex;
}

void TimeScaleManager::StopSlowMotion() {
    m_slowMotionTimer.Unpause();
}

const engine::AnimationCurve* TimeScaleManager::CurrentCurve() const {
    if (m_curveIndex < 0 || m_curveIndex >= static_cast<int>(m_slowMotionTimeScaleCurves.size())) {
        return nullptr;
    }
    return &m_slowMotionTimeScaleCurves[static_cast<size_t>(m_curveIndex)];
}

float TimeScaleManager::GetNextSlowMotionTimeScale() const {
    const float progress = m_slowMotionTimer.Progress();
    const engine::AnimationCurve* curve = CurrentCurve();
    // Without a curve the run leaves time at normal speed.
    const float value = curve ? curve->Evaluate(progress) : 1.f;
    if (progress < m_slowMotionSmallerTimeScaleTreshold) {
        return std::min(engine::Time::TimeScale(), value);
    }
    return value;
}

float TimeScaleManager::GetLowestCurveValue() const {
    float lowest = 1.f;
    if (const engine::AnimationCurve* curve = CurrentCurve()) {
        for (const engine::Keyframe& key : curve->keys) {
            lowest = std::min(lowest, key.value);
        }
    }
    return lowest;
}

void TimeScaleManager::PauseSlowMotion() {
    m_slowMotionTimer.Pause();
    m_wait = false;
    engine::Time::SetTimeScale(GetLowestCurveValue());
}

void TimeScaleManager::Update() {
    if (s_instance.Get() != this) {
        return; // a second manager, destroyed at the end of this frame
    }
    // Only a counted pause freezes the run. A curve may itself bring the time scale to 0; the run
    // goes on in unscaled time, so it still ends, and a Disable request still releases a hold there.
    if (m_refCount == 0) {
        if (m_requestedSlowMo == SlowMotionRequest::Disable) {
            StopSlowMotion();
        } else if (m_requestedSlowMo == SlowMotionRequest::Enable) {
            StartSlowMotion(true, m_requestedCurveIndex);
        }

        if (m_slowMotionTimer.Elapsed()) {
            if (m_wait) {
                PauseSlowMotion();
            } else {
                engine::Time::SetTimeScale(1.f);
                m_slowMotionTimer.Stop();
            }
        }

        if (m_slowMotionTimer.State() == TimerState::Running) {
            const float next = GetNextSlowMotionTimeScale();
            if (m_wait && next > m_prevTimeScale) {
                // The curve starts to rise again: hold at its slowest point.
                PauseSlowMotion();
            } else {
                engine::Time::SetTimeScale(next);
                m_prevTimeScale = engine::Time::TimeScale();
            }
        }

        m_slowMotionTimer.UpdateUnscaled();
    }

    // Steps per real second stay constant; while paused no physics step runs at all.
    engine::Time::SetFixedDeltaTime(engine::Time::TimeScale() * m_fixedDeltaTimeDefault);
}

} // namespace helpers
