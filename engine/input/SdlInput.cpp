// SDL event translation for Input.
#include "engine/input/SdlInput.h"

#include "engine/input/Input.h"

#include <SDL.h>

namespace engine {

namespace {

// SDL counts window units from the top-left with y down, so both axes are scaled to pixels and y
// is flipped. With a 540x960 window drawn at 1080x1920, the point (270, 240) becomes (540, 1920 -
// 480) = (540, 1440). A window size of zero falls back to a scale of 1 instead of dividing by it.
Vector2 FromWindow(int x, int y, const PointerSpace& s) {
    const float sx = s.windowWidth > 0 ? float(s.pixelWidth) / float(s.windowWidth) : 1.f;
    const float sy = s.windowHeight > 0 ? float(s.pixelHeight) / float(s.windowHeight) : 1.f;
    return {float(x) * sx, float(s.pixelHeight) - float(y) * sy};
}

// SDL gives finger positions as fractions of the window, y down, so the window size is not needed:
// (0.5, 0.25) at 1080x1920 pixels becomes (540, 1440).
Vector2 FromNormalised(float x, float y, const PointerSpace& s) {
    return {x * float(s.pixelWidth), (1.f - y) * float(s.pixelHeight)};
}

// SDL numbers the middle button 2 and the right one 3, the other way round from the engine's
// order, so the buttons are mapped one by one; extra buttons give -1.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

int FingerId(SDL_FingerID id) {
    // SDL's finger ids are 64 bits wide; keeping the low 31 bits yields an int that is never
    // negative and is the same for a finger's down, move and up.
    return static_cast<int>(id & 0x7FFFFFFF);
}

} // namespace

KeyCode SdlInput::KeyFromSdl(int key) {
    // The offset works because letters, digits and F1 to F12 each run without gaps in both
    // numberings: SDLK_c is SDLK_a + 2, giving 97 + 2 = 99, KeyCode::C.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        return KeyCode::None;
    }
}

bool SdlInput::Translate(const SDL_Event& e, const PointerSpace& space) {
    using Type = InputEvent::Type;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = ButtonIndex(e.button.button);
        // A touch echoed as a mouse click is reported as handled though nothing is queued; an
        // unmapped button of a real mouse returns false.
        if (e.button.which == SDL_TOUCH_MOUSEID || button < 0) {
            return e.button.which == SDL_TOUCH_MOUSEID;
        }
        Input::QueueEvent({e.type == SDL_MOUSEBUTTONDOWN ? Type::MouseDown : Type::MouseUp, button,
                           KeyCode::None, FromWindow(e.button.x, e.button.y, space)});
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            Input::QueueEvent({Type::MouseMove, 0, KeyCode::None, FromWindow(e.motion.x, e.motion.y, space)});
        }
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) {
            // SDL's touch echo of the mouse (SDL_HINT_MOUSE_TOUCH_EVENTS): the mouse already counts.
            return true;
        }
        const Type type = e.type == SDL_FINGERDOWN ? Type::TouchDown
                          : e.type == SDL_FINGERUP ? Type::TouchUp
                                                   : Type::TouchMove;
        Input::QueueEvent({type, FingerId(e.tfinger.fingerId), KeyCode::None,
                           FromNormalised(e.tfinger.x, e.tfinger.y, space)});
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat sends further key-down events while a key is held; they are consumed here so
        // that one press queues one KeyDown.
        if (e.key.repeat) {
            return true;
        }
        const KeyCode key = KeyFromSdl(e.key.keysym.sym);
        if (key != KeyCode::None) {
            Input::QueueEvent({e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp, 0, key, {}});
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace engine
