// InputSystem: the engine service that latches input in step 1 of every frame. Backends that pump
// platform events (engine/platform) run their PollEvents before it; the scripted backend, when
// enabled, hands its due events over first.
#pragma once

#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"

#include <memory>

namespace engine {

class InputSystem final : public EngineSystem {
public:
    /// Starts from a clean input state (nothing held).
    InputSystem();
    ~InputSystem() override;

    SystemRank Rank() const override { return SystemRank::Input; }
    void PollEvents() override;

    /// The scripted backend, created on first use.
    ScriptedInput& Script();

private:
    std::unique_ptr<ScriptedInput> m_script;
};

} // namespace engine
