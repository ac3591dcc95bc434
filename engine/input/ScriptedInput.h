// ScriptedInput: the input backend of headless runs and tests. It replays presses at given times
// (seconds of unscaled time since start-up, as Time::UnscaledTime() reads at the start of a frame)
// or right away on the next frame; InputSystem feeds due events to Input before it latches them.
#pragma once

#include "engine/input/Input.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class ScriptedInput {
public:
    ScriptedInput();

    /// Queues an event for the first frame whose start time is at or after atSeconds. Events of the
    /// same frame keep the order in which they were scheduled.
    void Schedule(double atSeconds, const InputEvent& event);

    /// The primary pointer (mouse button 0) goes down at atSeconds and up durationSeconds later; a
    /// zero duration presses and releases within one frame.
    void PressPointer(double atSeconds, double durationSeconds, Vector2 position);
    void MovePointer(double atSeconds, Vector2 position);
    void PressKey(KeyCode key, double atSeconds, double durationSeconds);
    void TouchDown(double atSeconds, int fingerId, Vector2 position);
    void TouchMove(double atSeconds, int fingerId, Vector2 position);
    void TouchUp(double atSeconds, int fingerId, Vector2 position);

    /// Right away: the events take effect in the next frame (bots and tests driving frame by frame).
    void PointerDown(Vector2 position);
    void PointerDown() { PointerDown(m_lastPointer); }
    void PointerUp();
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);

    /// Scheduled events not yet handed to Input.
    size_t PendingCount() const { return m_events.size() - m_next; }
    void Clear();

    /// Hands every event due at nowSeconds to Input::QueueEvent, in time order.
    void QueueDue(double nowSeconds);

private:
    struct Timed {
        double time;
        uint64_t sequence;
        InputEvent event;
    };
    std::vector<Timed> m_events; ///< sorted by (time, sequence); [0, m_next) already handed on
    size_t m_next = 0;
    uint64_t m_sequence = 0;
    Vector2 m_lastPointer{0.f};
};

} // namespace engine
