/*
 * Reads the held state of pointer and Space afresh on each call.
 */
#include "game/runner/MoverInput.h"

#include "engine/input/Input.h"

namespace game {

bool PlayerInput::WantsToMoveForward() {
    return engine::Input::GetMouseButton(0) || engine::Input::GetKey(engine::KeyCode::Space);
}

} // namespace game
