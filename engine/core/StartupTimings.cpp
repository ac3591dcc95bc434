// The start-up phase figures: one accumulator per phase and the chain of open scopes.
#include "engine/core/StartupTimings.h"

namespace engine {

namespace {

std::array<StartupTimings::Clock::duration, size_t(StartupPhase::Count)> s_totals{};
// Head of the chain of open scopes, linked outwards through m_outer.
StartupTimings::Scope* s_innermost = nullptr;
bool s_recording = true;

} // namespace

const char* ToString(StartupPhase phase) {
    switch (phase) {
    case StartupPhase::Process:
        return "process";
    case StartupPhase::SdlGl:
        return "sdl_gl";
    case StartupPhase::Shaders:
        return "shaders";
    case StartupPhase::Fonts:
        return "fonts";
    case StartupPhase::Content:
        return "content";
    case StartupPhase::Audio:
        return "audio";
    case StartupPhase::FirstFrame:
        return "first_frame";
    case StartupPhase::Count:
        break;
    }
    return "?";
}

namespace StartupTimings {

double Milliseconds(StartupPhase phase) {
    return std::chrono::duration<double, std::milli>(s_totals[size_t(phase)]).count();
}

void Finish() {
    s_recording = false;
}

bool IsRecording() {
    return s_recording;
}

void Reset() {
    s_totals.fill(Clock::duration{});
    s_recording = true;
}

void Add(StartupPhase phase, Clock::duration duration) {
    // Count is the array's size, so using it as an index would write past the end.
    if (s_recording && phase != StartupPhase::Count) {
        s_totals[size_t(phase)] += duration;
    }
}

// Whether the scope takes part is fixed here. If Finish() runs while it is open, the destructor
// still unlinks it, and Add drops its time.
Scope::Scope(StartupPhase phase) : m_phase(phase), m_active(s_recording) {
    if (m_active) {
        m_outer = s_innermost;
        s_innermost = this;
        m_start = Clock::now();
    }
}

Scope::~Scope() {
    if (!m_active) {
        return;
    }
    const Clock::duration spent = Clock::now() - m_start;
    s_innermost = m_outer;
    if (m_outer) {
        // The outer scope is given the full span, including what was nested deeper. An outer scope
        // of 100 ms around an inner one of 30 ms records 70, and the inner records 30.
        m_outer->m_nested += spent;
    }
    Add(m_phase, spent - m_nested);
}

} // namespace StartupTimings

} // namespace engine
