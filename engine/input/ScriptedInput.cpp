// Timed input replay for headless runs and tests.
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
// "Right away" events sort before every timed one still pending.
constexpr double kImmediate = -std::numeric_limits<double>::infinity();
} // namespace

ScriptedInput::ScriptedInput() {
    m_events.reserve(64);
}

void ScriptedInput::Schedule(double atSeconds, const InputEvent& event) {
    // Erasing waits until at least half the list has been handed on, so it moves no more events
    // than it drops: with 40 of 64 handed on, 24 move down.
    if (m_next > 0 && m_next * 2 >= m_events.size()) {
        // Drop what was handed on so the list does not grow for ever in long runs.
        m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(m_next));
        m_next = 0;
    }
    Timed timed{atSeconds, m_sequence++, event};
    // The search starts at m_next, so an event whose time has already passed lands among the
    // pending ones and goes out at the next QueueDue(); placed before m_next it would never be
    // sent.
    auto position =
        std::upper_bound(m_events.begin() + static_cast<std::ptrdiff_t>(m_next), m_events.end(), timed,
                         [](const Timed& a, const Timed& b) {
                             // Equal times fall back to the sequence number, so a new event goes
                             // after those scheduled earlier for the same time. This also covers
                             // kImmediate, since negative infinity compares equal to itself.
                             return a.time < b.time || (a.time == b.time && a.sequence < b.sequence);
                         });
    m_events.insert(position, timed);
}

void ScriptedInput::PressPointer(double atSeconds, double durationSeconds, Vector2 position) {
    // Updated when the press is scheduled, not when it plays, so a later PointerUp() or
    // PointerDown() without a position uses the last scheduled one.
    m_lastPointer = position;
    Schedule(atSeconds, {InputEvent::Type::MouseDown, 0, KeyCode::None, position});
    // A negative duration counts as zero, so the release never sorts before its press; at equal
    // times the sequence number keeps down before up.
    Schedule(atSeconds + std::max(0.0, durationSeconds),
             {InputEvent::Type::MouseUp, 0, KeyCode::None, position});
}

void ScriptedInput::MovePointer(double atSeconds, Vector2 position) {
    m_lastPointer = position;
    Schedule(atSeconds, {InputEvent::Type::MouseMove, 0, KeyCode::None, position});
}

void ScriptedInput::PressKey(KeyCode key, double atSeconds, double durationSeconds) {
    Schedule(atSeconds, {InputEvent::Type::KeyDown, 0, key, {}});
    Schedule(atSeconds + std::max(0.0, durationSeconds), {InputEvent::Type::KeyUp, 0, key, {}});
}

void ScriptedInput::TouchDown(double atSeconds, int fingerId, Vector2 position) {
    Schedule(atSeconds, {InputEvent::Type::TouchDown, fingerId, KeyCode::None, position});
}

void ScriptedInput::TouchMove(double atSeconds, int fingerId, Vector2 position) {
    Schedule(atSeconds, {InputEvent::Type::TouchMove, fingerId, KeyCode::None, position});
}

void ScriptedInput::TouchUp(double atSeconds, int fingerId, Vector2 position) {
    Schedule(atSeconds, {InputEvent::Type::TouchUp, fingerId, KeyCode::None, position});
}

void ScriptedInput::PointerDown(Vector2 position) {
    m_lastPointer = position;
    Schedule(kImmediate, {InputEvent::Type::MouseDown, 0, KeyCode::None, position});
}

void ScriptedInput::PointerUp() {
    Schedule(kImmediate, {InputEvent::Type::MouseUp, 0, KeyCode::None, m_lastPointer});
}

void ScriptedInput::KeyDown(KeyCode key) {
    Schedule(kImmediate, {InputEvent::Type::KeyDown, 0, key, {}});
}

void ScriptedInput::KeyUp(KeyCode key) {
    Schedule(kImmediate, {InputEvent::Type::KeyUp, 0, key, {}});
}

void ScriptedInput::Clear() {
    m_events.clear();
    // Must go back to 0 together with the list, or PendingCount() would subtract past zero and
    // wrap around.
    m_next = 0;
}

void ScriptedInput::QueueDue(double nowSeconds) {
    // A small tolerance keeps "at 1.0" in the frame that starts at 1.0 despite rounding of frame sums.
    while (m_next < m_events.size() && m_events[m_next].time <= nowSeconds + 1e-9) {
        Input::QueueEvent(m_events[m_next].event);
        ++m_next;
    }
}

} // namespace engine
