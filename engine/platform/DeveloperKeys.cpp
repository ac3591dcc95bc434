// The developer keys: debug lines and screenshots.
#include "engine/platform/DeveloperKeys.h"

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// Turns presses of two configurable keys into calls on the engine's RenderSystem, one flipping
// debug-line visibility and one requesting a screenshot. The renderer is looked up on each Render,
// so without one the keys do nothing.
DeveloperKeys::DeveloperKeys(Engine& engine, DeveloperKeyOptions keys) : m_engine(engine), m_keys(keys) {}

void DeveloperKeys::Render() {
    RenderSystem* renderer = m_engine.GetSystem<RenderSystem>();
    if (!renderer) {
        return;
    }
    if (m_keys.debugLines != KeyCode::None && Input::GetKeyDown(m_keys.debugLines)) {
        renderer->SetDebugLinesVisible(!renderer->DebugLinesVisible());
    }
    if (m_keys.screenshot != KeyCode::None && Input::GetKeyDown(m_keys.screenshot)) {
        renderer->RequestScreenshot();
    }
}

} // namespace engine
