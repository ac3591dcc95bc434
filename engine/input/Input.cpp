// The frame's input state, latched from queued backend events (see Input.h).
#include "engine/input/Input.h"

#include <array>
#include <optional>
#include <vector>

namespace engine {

namespace {

// Collects input events in a queue and applies them in one go when LatchFrame runs, so that
// queries between two latches see the same state. LatchFrame first clears the down and up flags of
// the previous frame and drops finished touches, then passes the queued events to Apply in order
// of arrival. Held flags last across frames, while down and up flags live for one. The left mouse
// button and the primary finger are merged into mouse button 0, so pointer code works with either.
// Everything sits in one static object without locking, so queueing and reading need a common
// thread or outside synchronisation.
struct InputState {
    std::array<bool, kKeyCodeLimit> keyHeld{};
    std::array<bool, kKeyCodeLimit> keyDown{};
    std::array<bool, kKeyCodeLimit> keyUp{};
    bool mouseHeld[Input::kMouseButtons] = {};
    bool mouseDown[Input::kMouseButtons] = {};
    bool mouseUp[Input::kMouseButtons] = {};
    /// The physical left button; the primary pointer is this or the primary finger.
    bool leftButtonHeld = false;
    // -1 means no finger. Ids are tested with >= 0, so a finger with a negative id would not hold
    // the pointer.
    int primaryFinger = -1;
    Vector2 pointerPosition{0.f};
    std::array<Touch, Input::kMaxTouches> touches{};
    // Only the first touchCount entries of touches are meaningful; those after them may be
    // leftovers from earlier frames.
    int touchCount = 0;
    std::vector<InputEvent> queue;
    bool anyDown = false;

    InputState() { queue.reserve(256); }
};

InputState& State() {
    static InputState state;
    return state;
}

// Returns -1 for key value 0 and for values outside the arrays, so callers must test the result
// before indexing.
int KeyIndex(KeyCode key) {
    const int index = static_cast<int>(key);
    return index > 0 && index < kKeyCodeLimit ? index : -1;
}

// Flags are set on a real change only. A press and a release in the same frame leave held false
// with both down and up true, so a quick click is not lost. The caller must have checked the
// button's range.
void SetButton(InputState& s, int button, bool held) {
    if (s.mouseHeld[button] == held) {
        return;
    }
    s.mouseHeld[button] = held;
    (held ? s.mouseDown : s.mouseUp)[button] = true;
    if (held) {
        s.anyDown = true;
    }
}

// Button 0 is held while either source holds it. If a finger lands while the left button is down
// there is no second down, and the up comes when both have let go.
void RefreshPrimaryPointer(InputState& s) {
    SetButton(s, 0, s.leftButtonHeld || s.primaryFinger >= 0);
}

bool IsLive(const Touch& t) {
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
}

/// Stands for any finger in FindLiveTouch.
constexpr std::optional<int> kAnyFinger;

/// The finger's touch while it is on the screen, or null; for kAnyFinger the one that has been on
/// the screen longest (touches are kept in the order they began).
Touch* FindLiveTouch(InputState& s, std::optional<int> fingerId) {
    for (int i = 0; i < s.touchCount; ++i) {
        Touch& t = s.touches[static_cast<size_t>(i)];
        // A finger that lifts and lands again within a frame can have two entries with the same
        // id; the IsLive test skips the finished one.
        if (IsLive(t) && (!fingerId || t.fingerId == *fingerId)) {
            return &t;
        }
    }
    return nullptr;
}

/// Moves the finger's live touch (and the pointer, for the primary finger); null when it has none.
Touch* MoveLiveTouch(InputState& s, int fingerId, const Vector2& position) {
    Touch* t = FindLiveTouch(s, fingerId);
    if (!t) {
        return nullptr;
    }
    // Accumulates over the frame: moves from 10 to 14 and then to 17 leave a delta of 7.
    t->deltaPosition += position - t->position;
    t->position = position;
    if (s.primaryFinger == fingerId) {
        s.pointerPosition = position;
    }
    return t;
}

void EndTouch(InputState& s, Touch& t, TouchPhase phase) {
    // The phase must change before the search below, or the finger being lifted could be found as
    // its own successor.
    t.phase = phase;
    if (s.primaryFinger != t.fingerId) {
        return;
    }
    // The pointer is held while any finger is on the screen: when the finger holding it lifts, the
    // oldest remaining one takes it over, without an up or a down, and the position follows it.
    if (Touch* next = FindLiveTouch(s, kAnyFinger)) {
        s.primaryFinger = next->fingerId;
        s.pointerPosition = next->position;
        return;
    }
    // Cleared before the refresh, which would otherwise still see a finger and keep button 0 held.
    s.primaryFinger = -1;
    RefreshPrimaryPointer(s);
}

void Apply(InputState& s, const InputEvent& e) {
    using Type = InputEvent::Type;
    switch (e.type) {
    case Type::MouseDown:
    case Type::MouseUp: {
        // An unknown button is dropped whole, without moving the pointer.
        if (e.id < 0 || e.id >= Input::kMouseButtons) {
            return;
        }
        const bool held = e.type == Type::MouseDown;
        s.pointerPosition = e.position;
        if (e.id == 0) {
            s.leftButtonHeld = held;
            RefreshPrimaryPointer(s);
        } else {
            SetButton(s, e.id, held);
        }
        return;
    }
    case Type::MouseMove:
        s.pointerPosition = e.position;
        return;
    case Type::TouchDown: {
        // A repeated down for a live finger is ignored, as is one arriving when the array is full.
        // Touches that ended this frame still occupy their slots until the next latch. Later moves
        // of an ignored extra finger find no live touch and do nothing.
        if (FindLiveTouch(s, e.id) || s.touchCount >= Input::kMaxTouches) {
            return;
        }
        s.touches[static_cast<size_t>(s.touchCount++)] =
            Touch{e.id, e.position, Vector2(0.f), TouchPhase::Began};
        if (s.primaryFinger < 0) {
            s.primaryFinger = e.id;
            s.pointerPosition = e.position;
            RefreshPrimaryPointer(s);
        }
        return;
    }
    case Type::TouchMove:
        // A touch that begins and moves in the same frame stays Began, so readers do not miss its
        // start; its position and delta are updated all the same.
        if (Touch* t = MoveLiveTouch(s, e.id, e.position); t && t->phase != TouchPhase::Began) {
            t->phase = TouchPhase::Moved;
        }
        return;
    case Type::TouchUp:
    case Type::TouchCancel:
        // The lift position is applied first, so the last delta includes it and, for the primary
        // finger, the pointer ends there.
        if (Touch* t = MoveLiveTouch(s, e.id, e.position)) {
            EndTouch(s, *t, e.type == Type::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled);
        }
        return;
    case Type::KeyDown:
    case Type::KeyUp: {
        const int k = KeyIndex(e.key);
        if (k < 0) {
            return;
        }
        const bool held = e.type == Type::KeyDown;
        if (s.keyHeld[static_cast<size_t>(k)] == held) {
            return; // auto-repeat, or a release we never saw pressed
        }
        s.keyHeld[static_cast<size_t>(k)] = held;
        (held ? s.keyDown : s.keyUp)[static_cast<size_t>(k)] = true;
        if (held) {
            s.anyDown = true;
        }
        return;
    }
    case Type::ReleaseAll: {
        for (size_t k = 0; k < s.keyHeld.size(); ++k) {
            if (s.keyHeld[k]) {
                s.keyHeld[k] = false;
                s.keyUp[k] = true;
            }
        }
        // Every finger goes at once: no hand-over from one to the next, the pointer stays put.
        s.primaryFinger = -1;
        for (int i = 0; i < s.touchCount; ++i) {
            if (Touch& t = s.touches[static_cast<size_t>(i)]; IsLive(t)) {
                EndTouch(s, t, TouchPhase::Canceled);
            }
        }
        // With the finger and the left button both cleared, button 0 can be released directly in
        // the loop. Buttons that were held get an up flag; the others are unchanged.
        s.leftButtonHeld = false;
        for (int b = 0; b < Input::kMouseButtons; ++b) {
            SetButton(s, b, false);
        }
        return;
    }
    }
}

// Translates Mouse0 to Mouse2 into button numbers 0 to 2, and other keys into -1. The key queries
// use it to read the mouse arrays, so Mouse0 also answers to a finger.
int MouseKeyButton(KeyCode key) {
    const int k = static_cast<int>(key);
    return k >= static_cast<int>(KeyCode::Mouse0) && k <= static_cast<int>(KeyCode::Mouse2)
               ? k - static_cast<int>(KeyCode::Mouse0)
               : -1;
}

} // namespace

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < kMouseButtons && State().mouseHeld[button];
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < kMouseButtons && State().mouseDown[button];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < kMouseButtons && State().mouseUp[button];
}

Vector3 Input::MousePosition() {
    const Vector2 p = State().pointerPosition;
    return {p.x, p.y, 0.f};
}

int Input::TouchCount() {
    return State().touchCount;
}

// Returns a copy, or a default Touch for an index out of range. A finished touch can still be read
// here in the frame it ended.
Touch Input::GetTouch(int index) {
    const InputState& s = State();
    return index >= 0 && index < s.touchCount ? s.touches[static_cast<size_t>(index)] : Touch{};
}

bool Input::GetKey(KeyCode key) {
    if (const int b = MouseKeyButton(key); b >= 0) {
        return GetMouseButton(b);
    }
    const int k = KeyIndex(key);
    return k >= 0 && State().keyHeld[static_cast<size_t>(k)];
}

bool Input::GetKeyDown(KeyCode key) {
    if (const int b = MouseKeyButton(key); b >= 0) {
        return GetMouseButtonDown(b);
    }
    const int k = KeyIndex(key);
    return k >= 0 && State().keyDown[static_cast<size_t>(k)];
}

bool Input::GetKeyUp(KeyCode key) {
    if (const int b = MouseKeyButton(key); b >= 0) {
        return GetMouseButtonUp(b);
    }
    const int k = KeyIndex(key);
    return k >= 0 && State().keyUp[static_cast<size_t>(k)];
}

// A finger on the screen counts too, since it holds mouse button 0.
bool Input::AnyKey() {
    const InputState& s = State();
    for (bool held : s.keyHeld) {
        if (held) {
            return true;
        }
    }
    for (bool held : s.mouseHeld) {
        if (held) {
            return true;
        }
    }
    return false;
}

bool Input::AnyKeyDown() {
    return State().anyDown;
}

// Has no visible effect until the next LatchFrame.
void Input::QueueEvent(const InputEvent& event) {
    State().queue.push_back(event);
}

void Input::LatchFrame() {
    InputState& s = State();
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    for (int b = 0; b < kMouseButtons; ++b) {
        s.mouseDown[b] = false;
        s.mouseUp[b] = false;
    }
    s.anyDown = false;
    // Touches lifted last frame leave; the rest stand still until an event says otherwise.
    int kept = 0;
    for (int i = 0; i < s.touchCount; ++i) {
        // Compacts in place and keeps the order. Since kept never exceeds i, no unread entry is
        // overwritten: if slot 0 has ended and slot 1 is live, slot 1 moves to slot 0.
        Touch t = s.touches[static_cast<size_t>(i)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            continue;
        }
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.f);
        s.touches[static_cast<size_t>(kept++)] = t;
    }
    s.touchCount = kept;
    for (const InputEvent& e : s.queue) {
        Apply(s, e);
    }
    s.queue.clear();
}

// Forgets held keys and buttons without raising up flags, and discards events still waiting. The
// queue's buffer is carried over the assignment so that its grown capacity is kept.
void Input::Reset() {
    InputState& s = State();
    std::vector<InputEvent> queue = std::move(s.queue);
    queue.clear();
    s = InputState();
    s.queue = std::move(queue);
}

} // namespace engine
