// Step 1 of the frame for input: scripted events, then the latch.
#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

InputSystem::InputSystem() {
    Input::Reset();
}

InputSystem::~InputSystem() {
    Input::Reset();
}

void InputSystem::PollEvents() {
    if (m_script) {
        m_script->QueueDue(Time::UnscaledTime());
    }
    Input::LatchFrame();
}

ScriptedInput& InputSystem::Script() {
    if (!m_script) {
        m_script = std::make_unique<ScriptedInput>();
    }
    return *m_script;
}

} // namespace engine
