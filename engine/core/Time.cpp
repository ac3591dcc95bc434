/*
 * Holds the static time state that components read, and derives the unscaled fixed step from the
 * fixed step and the time scale. Both setters recompute that step, so it stays in line with either
 * input.
 */
#include "engine/core/Time.h"

#include "engine/core/Clock.h"

namespace engine {

float Time::s_deltaTime = 0.f;
float Time::s_unscaledDeltaTime = 0.f;
float Time::s_fixedDeltaTime = 0.02f;
float Time::s_fixedUnscaledDeltaTime = 0.02f;
float Time::s_timeScale = 1.f;
float Time::s_maximumDeltaTime = 1.f / 3.f;
double Time::s_time = 0.0;
double Time::s_unscaledTime = 0.0;
double Time::s_fixedTime = 0.0;
int64_t Time::s_frameCount = 0;
bool Time::s_inFixedStep = false;
const IClock* Time::s_clock = nullptr;
double Time::s_clockStart = 0.0;

void Time::SetTimeScale(float scale) {
    s_timeScale = scale < 0.f ? 0.f : scale;
    // With a step of 0.02 and a scale of 0.5 this gives 0.04. A scale of 0 would divide by zero,
    // so the plain step is used.
    s_fixedUnscaledDeltaTime = s_timeScale > 0.f ? s_fixedDeltaTime / s_timeScale : s_fixedDeltaTime;
}

void Time::SetFixedDeltaTime(float seconds) {
    s_fixedDeltaTime = seconds < 0.f ? 0.f : seconds;
    s_fixedUnscaledDeltaTime = s_timeScale > 0.f ? s_fixedDeltaTime / s_timeScale : s_fixedDeltaTime;
}

float Time::RealtimeSinceStartup() {
    // Subtracts in double before narrowing, which keeps precision.
    return s_clock ? static_cast<float>(s_clock->Now() - s_clockStart) : 0.f;
}

std::chrono::system_clock::time_point Time::UtcNow() {
    return s_clock ? s_clock->UtcNow() : std::chrono::system_clock::now();
}

// The clock and its start value are left as they were.
void Time::Reset(float fixedDeltaTime, float maximumDeltaTime) {
    s_deltaTime = 0.f;
    s_unscaledDeltaTime = 0.f;
    s_fixedDeltaTime = fixedDeltaTime;
    s_fixedUnscaledDeltaTime = fixedDeltaTime;
    s_timeScale = 1.f;
    s_maximumDeltaTime = maximumDeltaTime;
    s_time = 0.0;
    s_unscaledTime = 0.0;
    s_fixedTime = 0.0;
    s_frameCount = 0;
    s_inFixedStep = false;
}

} // namespace engine
