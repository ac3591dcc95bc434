// RunnerDisplayName: the name and colour a runner is shown with on the HUD (the labels over the
// rivals). Designer data on the runner templates; nothing reads it but the HUD.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <string>

namespace game {

class RunnerDisplayName final : public engine::Behaviour {
    ENGINE_COMPONENT(RunnerDisplayName, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<RunnerDisplayName>& t);

    std::string m_displayName;
    engine::Color m_color = engine::Color::White();
};

} // namespace game
