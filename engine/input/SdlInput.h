// SdlInput: turns SDL's mouse, finger and keyboard events into the engine's input events. The
// platform layer's event pump calls it; SDL stays out of this header.
#pragma once

#include "engine/input/KeyCode.h"

union SDL_Event;

namespace engine {

/// How SDL's window coordinates map to the engine's screen pixels (origin bottom-left, y up).
struct PointerSpace {
    int windowWidth = 540; ///< window size in SDL's window units
    int windowHeight = 960;
    int pixelWidth = 540; ///< drawable size in pixels (larger on high-DPI screens)
    int pixelHeight = 960;
};

class SdlInput {
public:
    /// Queues the input event into Input; false (nothing queued) for events of other kinds.
    /// Mouse events that SDL synthesises from touches are dropped: the finger already counts; so are
    /// the touches it synthesises from the mouse.
    static bool Translate(const SDL_Event& event, const PointerSpace& space);
    /// The engine key of an SDL key code (SDLK_*), or KeyCode::None.
    static KeyCode KeyFromSdl(int sdlKeycode);
};

} // namespace engine
