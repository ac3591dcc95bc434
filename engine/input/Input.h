// Input: the state of the pointer, the touches and the keys for the current frame. Backends (the
// SDL event pump, the scripted input of headless runs) queue raw events at any time; LatchFrame(),
// in step 1 of the frame, folds them into this frame's state, so every component sees the same
// answers all frame long. Mouse button 0 and the fingers on the screen are one pointer, the primary
// pointer: it is held while the left button or any finger is down. One finger holds it (the first
// to touch); when that one lifts while others stay, the oldest remaining finger takes it over with
// no up and no new down, and the pointer's position follows that finger from then on. A press and
// its release inside one frame still count as down and as up.
// Screen positions are in pixels with the origin at the bottom-left, y up. Main thread only.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

#include <cstdint>

namespace engine {

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
ENGINE_ENUM_NAMES(TouchPhase, {{0, "Began"}, {1, "Moved"}, {2, "Stationary"}, {3, "Ended"}, {4, "Canceled"}})

struct Touch {
    int fingerId = 0;
    Vector2 position{0.f};      ///< pixels, origin bottom-left
    Vector2 deltaPosition{0.f}; ///< movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

/// One raw event from a backend.
struct InputEvent {
    enum class Type : int32_t {
        MouseDown, ///< button 0 (left), 1 (right) or 2 (middle) pressed at position
        MouseUp,
        MouseMove,
        TouchDown, ///< finger id touched the screen at position
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        /// Everything held is released (the window lost focus, say): ups are reported.
        ReleaseAll,
    };
    Type type = Type::MouseMove;
    int id = 0; ///< mouse button or finger id
    KeyCode key = KeyCode::None;
    Vector2 position{0.f}; ///< pixels, origin bottom-left
};

class Input {
public:
    static constexpr int kMouseButtons = 3;
    static constexpr int kMaxTouches = 10;

    /// Held during this frame. Button 0 is the primary pointer (left button or any finger).
    static bool GetMouseButton(int button);
    /// Went down during the last frame's events.
    static bool GetMouseButtonDown(int button);
    /// Went up during the last frame's events.
    static bool GetMouseButtonUp(int button);
    /// Last position of the mouse or of the finger holding the primary pointer; pixels, origin
    /// bottom-left, z = 0.
    static Vector3 MousePosition();

    /// Fingers on the screen this frame, plus those lifted this frame (phase Ended or Canceled).
    static int TouchCount();
    /// index in [0, TouchCount()); a default Touch for an index outside it.
    static Touch GetTouch(int index);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();
    static bool AnyKeyDown();

    /// For backends: queues an event for the next LatchFrame(). Main thread only.
    static void QueueEvent(const InputEvent& event);
    /// Step 1 of the frame: this frame's state from the queued events, in their order.
    static void LatchFrame();
    /// Forgets every held key, button and touch and every queued event (a new engine, a test).
    static void Reset();
};

} // namespace engine
