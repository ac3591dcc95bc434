// TimeScaleManager: owns the engine's global time scale. A counted pause (time scale 0) with pause and
// unpause notifications, and a slow-motion run whose time scale follows a designer curve over real time,
// optionally held at the curve's slowest point until released. Keeps the physics step proportional to
// the time scale, so the number of physics steps per real second stays the same. Main thread only.
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Callback.h"
#include "helpers/Timer.h"

#include <cstdint>
#include <vector>

namespace helpers {

class TimeScaleManager : public engine::Behaviour {
    ENGINE_COMPONENT(TimeScaleManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<TimeScaleManager>& t);

    enum class SlowMotionRequest : int32_t { None = 0, Enable = 1, Disable = 2 };

    /// Each curve maps slow-motion progress in [0, 1] to a time scale. Designer data.
    std::vector<engine::AnimationCurve> m_slowMotionTimeScaleCurves;
    /// Length of one slow-motion run in unscaled seconds.
    float m_slowMotionDuration = 1.f;
    /// Below this progress the time scale of a run may only go down.
    float m_slowMotionSmallerTimeScaleTreshold = 0.5f;

    /// Raised when the pause count goes from 0 to 1, and from 1 to 0.
    static engine::Callback<> OnPause;
    static engine::Callback<> OnUnpause;

    /// The live manager, or null.
    static TimeScaleManager* Instance() { return s_instance.Get(); }

    /// Counted: the first pause sets the time scale to 0; each pause needs its own Unpause.
    static void Pause();
    /// The last outstanding unpause sets the time scale to 1, or back to the scale in force at the pause
    /// while a slow-motion run is in progress. Without a pause, nothing happens.
    static void Unpause();
    static bool IsPaused();

    /// A standing request acted on every frame: on keeps (re)starting held runs of the curve,
    /// off releases a held run so it finishes.
    static void SetSlowMotionEnabled(bool on, int curveIndex);
    static bool IsSlowMotionEnabled();
    /// Starts a run unless one is in progress or held. With wait, the run holds at the curve's lowest
    /// value once the curve starts to rise again (or at its end). Needs a live manager.
    static void StartSlowMotion(bool wait, int curveIndex);
    /// Releases a held run.
    static void StopSlowMotion();

    /// The time scale for the current progress of the run.
    float GetNextSlowMotionTimeScale() const;
    /// The smallest key value of the current curve, never above 1.
    float GetLowestCurveValue() const;
    /// Holds the run at the curve's lowest value.
    void PauseSlowMotion();

    /// Back to the initial static state (no pauses, no run, no request, no subscribers). For a fresh
    /// engine, as in tests; the live instance is kept.
    static void ResetStaticState();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// The curve of the current run, or null when the index names no curve.
    const engine::AnimationCurve* CurrentCurve() const;

    static engine::Ref<TimeScaleManager> s_instance;
    static int m_refCount;
    static Timer m_slowMotionTimer;
    static float m_fixedDeltaTimeDefault;
    static bool m_wait;
    static float m_prevTimeScale;
    /// The time scale in force when the pause count went from 0 to 1.
    static float s_timeScaleBeforePause;
    static int m_curveIndex;
    static SlowMotionRequest m_requestedSlowMo;
    static int m_requestedCurveIndex;
};

} // namespace helpers
