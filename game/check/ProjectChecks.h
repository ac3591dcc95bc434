// Project checks of `holdrun check`, which the game host also starts on: the build list names the
// boot scene (build index 0) and the game scene (1), and the game scene's level loader lists levels.
#pragma once

#include "engine/content/Assets.h"
#include "engine/core/ProjectSettings.h"

#include <string>

namespace game {

/// The project settings file the game reads, in the content folder.
inline constexpr const char* kProjectSettingsPath = "ProjectSettings.json";

/// What keeps the game from running on these settings' scene list, or "" when it has its scenes.
std::string SceneListProblem(const engine::ProjectSettings& settings);

/// Adds the project checks to `holdrun check` (once, however often it is called).
void RegisterProjectChecks();

} // namespace game
