// A runner's input source, and the player's: hold the screen (or the primary mouse button, or
// Space) to run.
#pragma once

#include "engine/core/Behaviour.h"

namespace game {

class IMoverInput {
public:
    virtual ~IMoverInput() = default;
    virtual bool WantsToMoveForward() = 0;
};

class PlayerInput : public engine::Behaviour, public IMoverInput {
    ENGINE_COMPONENT(PlayerInput, engine::Behaviour)
public:
    /// True while the primary pointer (a finger on a touch screen) or the space key is held.
    bool WantsToMoveForward() override;
};

} // namespace game
