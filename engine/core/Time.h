// The engine's time sources, read by components. The frame loop (Engine) writes them; everything
// else only reads. Inside FixedUpdate and the physics step, DeltaTime() is the fixed step.
#pragma once

#include <chrono>

#include <cstdint>

namespace engine {

class Time {
public:
    /// Scaled seconds of this frame (the fixed step while fixed steps run), after the maximum-delta clamp.
    static float DeltaTime() { return s_inFixedStep ? s_fixedDeltaTime : s_deltaTime; }
    /// Seconds of this frame unaffected by the time scale.
    static float UnscaledDeltaTime() {
        return s_inFixedStep ? s_fixedUnscaledDeltaTime : s_unscaledDeltaTime;
    }
    /// Length of one physics step in scaled seconds (0.02 by default).
    static float FixedDeltaTime() { return s_fixedDeltaTime; }
    /// The physics step length in real seconds: the fixed step divided by the time scale.
    static float FixedUnscaledDeltaTime() { return s_fixedUnscaledDeltaTime; }
    static float TimeScale() { return s_timeScale; }
    static void SetTimeScale(float scale);
    /// Sets the physics step length in scaled seconds (negative reads as 0; 0 runs no physics steps).
    static void SetFixedDeltaTime(float seconds);
    /// Scaled seconds since start-up (at the start of this frame, or of this fixed step).
    static float ScaledTime() {
        return s_inFixedStep ? static_cast<float>(s_fixedTime) : static_cast<float>(s_time);
    }
    static float FixedTime() { return static_cast<float>(s_fixedTime); }
    /// Unscaled seconds since start-up at the start of this frame.
    static float UnscaledTime() { return static_cast<float>(s_unscaledTime); }
    /// Real seconds since start-up, read from the clock now (advances within a frame on a real clock).
    static float RealtimeSinceStartup();
    /// The engine clock's calendar time (the system's without an engine).
    static std::chrono::system_clock::time_point UtcNow();
    static int64_t FrameCount() { return s_frameCount; }
    /// Upper bound of a frame's delta before scaling; also bounds the fixed steps per frame.
    static float MaximumDeltaTime() { return s_maximumDeltaTime; }
    static void SetMaximumDeltaTime(float seconds) { s_maximumDeltaTime = seconds; }
    static bool InFixedTimeStep() { return s_inFixedStep; }

private:
    friend class Engine;
    friend class TimeTestAccess;
    static void Reset(float fixedDeltaTime, float maximumDeltaTime);

    static float s_deltaTime;
    static float s_unscaledDeltaTime;
    static float s_fixedDeltaTime;
    static float s_fixedUnscaledDeltaTime;
    static float s_timeScale;
    static float s_maximumDeltaTime;
    static double s_time;
    static double s_unscaledTime;
    static double s_fixedTime;
    static int64_t s_frameCount;
    static bool s_inFixedStep;
    static const class IClock* s_clock;
    static double s_clockStart;
};

} // namespace engine
