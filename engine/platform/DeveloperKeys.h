// DeveloperKeys: the keys a developer uses in the windowed game. One shows and hides the debug
// lines (collider outlines, trigger volumes), one saves the frame on screen into the screenshot
// folder. It reads this frame's Input and tells the engine's renderer, just before it draws.
#pragma once

#include "engine/core/Engine.h"
#include "engine/input/KeyCode.h"

namespace engine {

struct DeveloperKeyOptions {
    KeyCode debugLines = KeyCode::F3; ///< KeyCode::None: no key
    KeyCode screenshot = KeyCode::F12;
};

class DeveloperKeys final : public EngineSystem {
public:
    /// engine must outlive the system (it is one of the engine's own).
    explicit DeveloperKeys(Engine& engine, DeveloperKeyOptions keys = {});

    SystemRank Rank() const override { return SystemRank::Developer; }
    /// Runs in the drawing step, before the renderer, so a key acts on the frame it was pressed in.
    void Render() override;

private:
    Engine& m_engine;
    DeveloperKeyOptions m_keys;
};

} // namespace engine
