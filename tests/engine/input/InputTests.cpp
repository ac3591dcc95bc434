// Input as timelines: scripted presses and pushed SDL events latched frame by frame.
#include "../ui/UITestSupport.h"
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Backends.h"
#include "engine/platform/PlatformSystem.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

/// What the primary pointer said in one frame: "D" down, "H" held, "U" up, "-" nothing.
std::string PointerState() {
    std::string s;
    s += Input::GetMouseButtonDown(0) ? "D" : "";
    s += Input::GetMouseButton(0) ? "H" : "";
    s += Input::GetMouseButtonUp(0) ? "U" : "";
    return s.empty() ? "-" : s;
}

/// One finger event and what the pointer says in the frame it lands in.
struct FingerStep {
    InputEvent::Type type;
    int finger;
    Vector2 position; ///< pixels on a 540 x 960 screen, origin bottom-left
    const char* pointer;
    Vector2 pointerPosition;
};

// Two fingers and then three: the pointer stays held until the last finger lifts, and after a
// hand-over it follows the oldest finger still on the screen. Positions sit on quarters of the
// screen so that SDL's normalised coordinates convert exactly.
const FingerStep kHandOver[] = {
    {InputEvent::Type::TouchDown, 1, {135.f, 240.f}, "DH", {135.f, 240.f}},
    {InputEvent::Type::TouchDown, 2, {405.f, 720.f}, "H", {135.f, 240.f}}, // the first one holds it
    {InputEvent::Type::TouchMove, 2, {405.f, 480.f}, "H", {135.f, 240.f}},
    {InputEvent::Type::TouchUp, 1, {135.f, 240.f}, "H", {405.f, 480.f}}, // handed over: no up
    {InputEvent::Type::TouchMove, 2, {270.f, 480.f}, "H", {270.f, 480.f}},
    {InputEvent::Type::TouchUp, 2, {270.f, 720.f}, "U", {270.f, 720.f}}, // the last one lifts
    {InputEvent::Type::TouchDown, 3, {135.f, 720.f}, "DH", {135.f, 720.f}},
    {InputEvent::Type::TouchDown, 4, {405.f, 240.f}, "H", {135.f, 720.f}},
    {InputEvent::Type::TouchDown, 5, {270.f, 240.f}, "H", {135.f, 720.f}},
    {InputEvent::Type::TouchUp, 5, {270.f, 240.f}, "H", {135.f, 720.f}}, // not the holding one
    {InputEvent::Type::TouchCancel, 3, {135.f, 720.f}, "H", {405.f, 240.f}},
    {InputEvent::Type::TouchUp, 4, {405.f, 240.f}, "U", {405.f, 240.f}},
};

void ExpectPointerAfter(const FingerStep& step) {
    EXPECT_EQ(PointerState(), step.pointer);
    EXPECT_EQ(Input::MousePosition(), Vector3(step.pointerPosition, 0.f));
}

class ScriptedInputTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        InstallHeadlessBackends(Engine());
        m_script = GetScriptedInput(Engine());
    }
    /// Runs frames of 0.1 s and returns the pointer's state after each.
    std::vector<std::string> Timeline(int frames) {
        std::vector<std::string> states;
        for (int i = 0; i < frames; ++i) {
            Frames(1, 0.1);
            states.push_back(PointerState());
        }
        return states;
    }
    ScriptedInput* m_script = nullptr;
};

TEST_F(ScriptedInputTest, TimedPressIsDownHeldThenUp) {
    // Frames start at 0.1, 0.2, ...: the press lands in the second frame, the release in the fourth.
    m_script->PressPointer(0.2, 0.2, {100.f, 200.f});
    EXPECT_EQ(Timeline(5), (std::vector<std::string>{"-", "DH", "H", "U", "-"}));
    EXPECT_EQ(m_script->PendingCount(), 0u);
}

TEST_F(ScriptedInputTest, PressAndReleaseInOneFrameCountAsDownAndUp) {
    m_script->PressPointer(0.15, 0.0, {10.f, 10.f});
    m_script->PressKey(KeyCode::Space, 0.15, 0.01);
    Frames(1, 0.1);
    Frames(1, 0.1);
    EXPECT_EQ(PointerState(), "DU");
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    Frames(1, 0.1);
    EXPECT_EQ(PointerState(), "-");
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}

TEST_F(ScriptedInputTest, MouseButtonZeroAndFirstFingerAreOnePointer) {
    struct Step {
        InputEvent event;
        const char* expected;
    } steps[] = {
        {{InputEvent::Type::TouchDown, 7, KeyCode::None, {50.f, 60.f}}, "DH"},
        {{InputEvent::Type::MouseDown, 0, KeyCode::None, {1.f, 1.f}}, "H"}, // already held by the finger
        {{InputEvent::Type::TouchUp, 7, KeyCode::None, {50.f, 60.f}}, "H"}, // the mouse still holds it
        {{InputEvent::Type::TouchDown, 8, KeyCode::None, {5.f, 5.f}}, "H"}, // a new first finger
        {{InputEvent::Type::MouseUp, 0, KeyCode::None, {1.f, 1.f}}, "H"},
        {{InputEvent::Type::TouchUp, 8, KeyCode::None, {9.f, 9.f}}, "U"},
    };
    for (const Step& step : steps) {
        m_script->Schedule(0.0, step.event);
        Frames(1, 0.1);
        EXPECT_EQ(PointerState(), step.expected) << "event " << int(step.event.type);
    }
    EXPECT_EQ(Input::MousePosition(), Vector3(9.f, 9.f, 0.f));
}

TEST_F(ScriptedInputTest, LastFingerOnTheScreenHoldsThePointer) {
    for (size_t i = 0; i < std::size(kHandOver); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const FingerStep& step = kHandOver[i];
        m_script->Schedule(0.0, {step.type, step.finger, KeyCode::None, step.position});
        Frames(1, 0.1);
        ExpectPointerAfter(step);
    }
}

TEST_F(ScriptedInputTest, HandOverAndLiftInOneFrame) {
    m_script->TouchDown(0.0, 1, {10.f, 10.f});
    m_script->TouchDown(0.0, 2, {20.f, 20.f});
    Frames(1, 0.1);
    // Within one frame: the first finger lifts, the second takes over and lifts too.
    m_script->TouchUp(0.0, 1, {10.f, 10.f});
    m_script->TouchUp(0.0, 2, {25.f, 25.f});
    Frames(1, 0.1);
    EXPECT_EQ(PointerState(), "U");
    EXPECT_EQ(Input::MousePosition(), Vector3(25.f, 25.f, 0.f));
    // Losing focus with two fingers down releases the pointer once and leaves it where it was.
    m_script->TouchDown(0.0, 3, {30.f, 30.f});
    m_script->TouchDown(0.0, 4, {40.f, 40.f});
    Frames(1, 0.1);
    Input::QueueEvent({InputEvent::Type::ReleaseAll, 0, KeyCode::None, {}});
    Frames(1, 0.1);
    EXPECT_EQ(PointerState(), "U");
    EXPECT_EQ(Input::MousePosition(), Vector3(30.f, 30.f, 0.f));
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
}

TEST_F(ScriptedInputTest, TouchesGoThroughTheirPhasesAndLeaveAfterEnding) {
    m_script->TouchDown(0.0, 1, {10.f, 10.f});
    m_script->TouchDown(0.0, 2, {300.f, 10.f});
    Frames(1, 0.1);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    Frames(1, 0.1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    m_script->TouchMove(0.0, 1, {15.f, 30.f});
    m_script->TouchUp(0.0, 2, {300.f, 10.f});
    Frames(1, 0.1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5.f, 20.f));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    Frames(1, 0.1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0); // outside the list: a default touch
}

TEST_F(ScriptedInputTest, ImmediateEventsAndReleaseAll) {
    m_script->KeyDown(KeyCode::F3);
    m_script->PointerDown({20.f, 30.f});
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    EXPECT_TRUE(Input::AnyKey());
    // Losing focus releases everything held, with ups.
    Input::QueueEvent({InputEvent::Type::ReleaseAll, 0, KeyCode::None, {}});
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::F3));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::AnyKey());
}

// The UI reads the same pointer: a finger taking it over is no press, and no release either.
class TouchUITest : public testing_support::UIFixture {
protected:
    void Finger(InputEvent::Type type, int finger, Vector2 position) {
        Input::QueueEvent({type, finger, KeyCode::None, position});
        Frames(1);
    }
};

TEST_F(TouchUITest, HandOverBetweenFingersIsNoClick) {
    using Type = InputEvent::Type;
    int clicks = 0;
    Button* button = MakeButton("Button", nullptr, {0, 0}, {200, 200}, &clicks);
    const Vector2 on = CenterOf(*button->GetComponent<RectTransform>());
    const Vector2 off = on + Vector2{400.f, 0.f};

    Finger(Type::TouchDown, 1, on);
    Finger(Type::TouchUp, 1, on);
    EXPECT_EQ(clicks, 1) << "a tap on the button";

    // Pressed away from the button; the finger on the button takes over, then lifts.
    Finger(Type::TouchDown, 1, off);
    Finger(Type::TouchDown, 2, on);
    Finger(Type::TouchUp, 1, off);
    EXPECT_FALSE(button->IsPressed());
    Finger(Type::TouchUp, 2, on);
    EXPECT_EQ(clicks, 1);

    // Pressed on the button and lifted there while another finger stays down away from it.
    Finger(Type::TouchDown, 1, on);
    Finger(Type::TouchDown, 2, off);
    Finger(Type::TouchUp, 1, on);
    EXPECT_EQ(clicks, 1);
    Finger(Type::TouchUp, 2, off);
    EXPECT_EQ(clicks, 1);
}

TEST(KeyCodeNames, NamesRoundTrip) {
    struct Case {
        const char* name;
        KeyCode key;
    } cases[] = {{"Space", KeyCode::Space},   {"F3", KeyCode::F3}, {"F12", KeyCode::F12},
                 {"Escape", KeyCode::Escape}, {"R", KeyCode::R},   {"LeftControl", KeyCode::LeftControl},
                 {"space", KeyCode::None},    {"", KeyCode::None}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeFromName(c.name), c.key) << c.name;
        if (c.key != KeyCode::None) {
            EXPECT_EQ(KeyCodeName(c.key), c.name);
        }
    }
}

// SDL events pushed into SDL's own queue, pumped by the platform layer (no window: the screen's
// size maps coordinates) and latched by the input system.
class SdlInputTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetSize(540, 960);
        Engine().AddSystem(std::make_unique<PlatformSystem>(Engine(), nullptr));
        Engine().AddSystem(std::make_unique<InputSystem>());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static void PushMouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void PushWindowEvent(SDL_WindowEventID event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(event);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void PushKey(Uint32 type, SDL_Keycode key, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = Uint8(repeat);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

TEST_F(SdlInputTest, MouseClickWithinOneFrameIsDownAndUpWithYFromTheBottom) {
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    PushMouseButton(SDL_MOUSEBUTTONUP, 100, 200);
    Frames(1);
    EXPECT_EQ(PointerState(), "DU");
    EXPECT_EQ(Input::MousePosition(), Vector3(100.f, 960.f - 200.f, 0.f));
    Frames(1);
    EXPECT_EQ(PointerState(), "-");
}

TEST_F(SdlInputTest, FingerIsThePrimaryPointerAndItsMouseEchoIsIgnored) {
    PushFinger(SDL_FINGERDOWN, 42, 0.25f, 0.75f);
    // SDL echoes touches as mouse events from SDL_TOUCH_MOUSEID; counting them would double the press.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 135, 720, SDL_TOUCH_MOUSEID);
    Frames(1);
    EXPECT_EQ(PointerState(), "DH");
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(135.f, 240.f));
    PushFinger(SDL_FINGERUP, 42, 0.25f, 0.75f);
    PushMouseButton(SDL_MOUSEBUTTONUP, 135, 720, SDL_TOUCH_MOUSEID);
    Frames(1);
    EXPECT_EQ(PointerState(), "U");
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    // A tap shorter than a frame still goes down and up.
    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    PushFinger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    Frames(1);
    EXPECT_EQ(PointerState(), "DU");
    Frames(1);
    EXPECT_EQ(PointerState(), "-");
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlInputTest, LastFingerOnTheScreenHoldsThePointer) {
    for (size_t i = 0; i < std::size(kHandOver); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const FingerStep& step = kHandOver[i];
        // SDL has no cancelled finger: it reports a cancelled touch as lifted.
        const Uint32 type = step.type == InputEvent::Type::TouchDown   ? SDL_FINGERDOWN
                            : step.type == InputEvent::Type::TouchMove ? SDL_FINGERMOTION
                                                                       : SDL_FINGERUP;
        PushFinger(type, step.finger, step.position.x / 540.f, 1.f - step.position.y / 960.f);
        Frames(1);
        ExpectPointerAfter(step);
    }
}

TEST_F(SdlInputTest, MouseIsThePrimaryPointerAndItsTouchEchoIsIgnored) {
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 270, 480);
    // With SDL_HINT_MOUSE_TOUCH_EVENTS SDL also reports the mouse as a finger of SDL_MOUSE_TOUCHID.
    PushFinger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    Frames(1);
    EXPECT_EQ(PointerState(), "DH");
    EXPECT_EQ(Input::TouchCount(), 0);
    PushMouseButton(SDL_MOUSEBUTTONUP, 270, 480);
    PushFinger(SDL_FINGERUP, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    Frames(1);
    EXPECT_EQ(PointerState(), "U");
}

TEST_F(SdlInputTest, KeysByNameIgnoringAutoRepeat) {
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    PushKey(SDL_KEYDOWN, SDLK_F12);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F12));
    PushKey(SDL_KEYDOWN, SDLK_SPACE, 1);
    Frames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    PushKey(SDL_KEYUP, SDLK_SPACE);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(SdlInput::KeyFromSdl(SDLK_F3), KeyCode::F3);
    EXPECT_EQ(SdlInput::KeyFromSdl(SDLK_r), KeyCode::R);
}

/// Counts the life-cycle notifications it receives.
class LifeCycleProbe : public Behaviour {
    ENGINE_COMPONENT(LifeCycleProbe, Behaviour)
public:
    std::vector<std::string> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { calls.push_back("quit"); }
};

TEST_F(SdlInputTest, BackgroundFocusAndQuitBecomeApplicationNotifications) {
    auto* probe = GameObject::Create("probe")->AddComponent<LifeCycleProbe>();
    const Uint32 types[] = {SDL_APP_WILLENTERBACKGROUND, SDL_APP_WILLENTERBACKGROUND,
                            SDL_APP_DIDENTERFOREGROUND, SDL_QUIT};
    for (Uint32 type : types) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(1);
    // A second background event while paused changes nothing.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"pause", "resume", "quit", "blur"}));
    EXPECT_TRUE(Engine().IsQuitRequested());
}

TEST_F(SdlInputTest, MinimisingPausesOnceAndRestoringResumes) {
    auto* probe = GameObject::Create("probe")->AddComponent<LifeCycleProbe>();
    for (SDL_WindowEventID event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED,
                                    SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}) {
        PushWindowEvent(event);
    }
    Frames(1);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"pause", "resume"}));
}

} // namespace
