/*
 * Registers the runner's name and colour for reflection under their own member names.
 */
#include "game/ui/RunnerDisplayName.h"

#include "engine/core/TypeBuilder.h"

namespace game {

void RunnerDisplayName::Reflect(engine::TypeBuilder<RunnerDisplayName>& t) {
    t.Field("m_displayName", &RunnerDisplayName::m_displayName).Field("m_color", &RunnerDisplayName::m_color);
}

} // namespace game
