// Reads the project settings file (content/ProjectSettings.json):
//   { "kind": "projectSettings", "productName": "HoldRun", "tags": [...],
//     "layers": { "8": "Obstacle", ... }, "ignoreCollisions": [["Ragdoll", "Ragdoll"], ...],
//     "queriesHitTriggers": false, "gravity": [0, -9.81, 0], "contactPairsMode": "EnableAllContactPairs",
//     "fixedTimestep": 0.02, "maximumDeltaTime": 0.333, "defaultQualityLevel": 2,
//     "qualityLevels": [{ "name": "Low", "shadowResolution": 0, "shadowDistance": 40, "antiAliasing": 0 }],
//     "scenes": ["scenes/Boot.scene.json", "scenes/Game.scene.json"] }
// Keys left out keep the engine's defaults.
#pragma once

#include "engine/core/ProjectSettings.h"
#include "engine/core/Result.h"

#include <string>

namespace engine {

/// Loads path (relative to the content folder) over the defaults. Problems are reported to
/// Assets (and logged). A failure when the file is missing or unreadable as a whole, or when the
/// settings would hang or misdirect the game: a fixed step outside 0.001 to 0.1 s, a product name
/// that is not a plain file name, a listed scene that does not exist; its reasons are then every
/// problem of the file ("file:line:column: message"). Refused values keep their defaults and the
/// rest is loaded all the same (scene paths come back normalised).
Status LoadProjectSettings(const std::string& path, ProjectSettings& settings);

} // namespace engine
