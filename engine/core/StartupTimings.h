// Where the time to the first presented frame goes: the start-up steps (window and GL context,
// shaders, fonts, content, audio device, the first frame) time themselves with a scope, and the
// executable prints and logs the figures once the first frame is shown.
#pragma once

#include <array>
#include <chrono>

namespace engine {

enum class StartupPhase {
    Process,    ///< process start (static initialisation) to main()
    SdlGl,      ///< SDL video, the window and the GL context
    Shaders,    ///< compiling and linking the renderer's programs
    Fonts,      ///< finding, opening and rasterising fonts
    Content,    ///< project settings, scenes, templates, assets, sounds
    Audio,      ///< opening the sound device
    FirstFrame, ///< the first frame's update and render, less the phases above that ran inside it
    Count
};

const char* ToString(StartupPhase phase);

namespace StartupTimings {

using Clock = std::chrono::steady_clock;

/// Milliseconds spent in the phase, not counting time spent in other phases nested inside it.
double Milliseconds(StartupPhase phase);
/// Stops recording; later scopes cost one flag test. Main thread only, like every scope.
void Finish();
bool IsRecording();
/// Starts recording afresh (for tests and for a second start in the same process).
void Reset();
/// Adds a span measured elsewhere (such as before main).
void Add(StartupPhase phase, Clock::duration duration);

/// Times the enclosing block as the phase. Nested scopes take their time out of the outer one,
/// so the phases add up to the time spent in all of them.
class Scope {
public:
    explicit Scope(StartupPhase phase);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    StartupPhase m_phase;
    bool m_active;
    Clock::time_point m_start;
    Clock::duration m_nested{};
    Scope* m_outer = nullptr;
};

} // namespace StartupTimings

} // namespace engine
