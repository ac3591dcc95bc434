/*
 * Registers a validator that first tests the length of the scene list and, only if it is long
 * enough, searches the built game scene for level loaders. SceneListProblem works on the settings
 * alone and returns text, which CheckProject files under the settings path.
 */
#include "game/check/ProjectChecks.h"

#include "engine/content/ContentCheck.h"
#include "engine/core/GameObject.h"
#include "game/boot/BootUp.h"
#include "helpers/ScenePrefabManager.h"

#include <algorithm>
#include <vector>

namespace game {
namespace {

void CheckProject(std::vector<engine::ContentError>& problems) {
    const engine::ProjectSettings& settings = engine::ProjectSettings::Current();
    if (std::string problem = SceneListProblem(settings); !problem.empty()) {
        problems.push_back({kProjectSettingsPath, 0, 0, std::move(problem)});
        // The game scene is looked up by index below, which needs a list of at least two entries.
        return;
    }
    const std::string& gameScene = settings.scenes[BootUp::kGameSceneBuildIndex];
    const auto* roots = engine::ContentCheck::BuiltScene(gameScene);
    if (!roots) {
        return; // a missing or broken scene file is reported by its loader
    }
    std::vector<helpers::ScenePrefabManager*> loaders;
    for (const std::unique_ptr<engine::GameObject>& root : *roots) {
        root->GetComponentsInChildren(loaders, true);
    }
    if (loaders.empty()) {
        problems.push_back({gameScene, 0, 0, "the game scene has no ScenePrefabManager to load the levels"});
    }
    for (const helpers::ScenePrefabManager* loader : loaders) {
        const auto& levels = loader->m_scenePrefabs;
        // none_of is also true for an empty list, so a loader with no entries and one with only
        // null entries are reported alike.
        if (std::none_of(levels.begin(), levels.end(), [](const auto& level) { return level != nullptr; })) {
            problems.push_back({gameScene, 0, 0,
                                "the ScenePrefabManager on '" + loader->GetGameObject().Name() +
                                    "' lists no level (m_scenePrefabs)"});
        }
    }
}

} // namespace

std::string SceneListProblem(const engine::ProjectSettings& settings) {
    const size_t needed = BootUp::kGameSceneBuildIndex + 1;
    if (settings.scenes.size() >= needed) {
        return {};
    }
    return "the scene list has " + std::to_string(settings.scenes.size()) + " scene" +
           (settings.scenes.size() == 1 ? "" : "s") +
           "; the game needs its boot scene (build index 0) and its game scene (build index 1)";
}

void RegisterProjectChecks() {
    // The static's initialiser runs on the first call only, even with several threads; the comma
    // expression adds the validator and then yields true.
    [[maybe_unused]] static const bool registered = (engine::ContentCheck::AddValidator(&CheckProject), true);
}

} // namespace game
