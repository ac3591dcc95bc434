// The game scene of a headless game, built in code: the engine with the services the game runs on
// (scripted input, physics, animation and tweens) and the scene's own objects (a game manager
// holding the tuning record data/GameManagerData.asset.json, with its level loader, and the main
// camera with the game camera). Scenario tests and the gameplay benchmark run on it; it needs no
// test framework.
#pragma once

#include "engine/core/Asset.h"

#include <memory>
#include <string>

namespace engine {
class Engine;
}
namespace game {
class GameCamera;
class LevelManager;
} // namespace game

namespace testing_support {

/// Registers every class, roots the assets at the content folder and creates the engine with its
/// project settings and the game's services (its scripted input: engine::GetScriptedInput).
std::unique_ptr<engine::Engine> CreateGameEngine(const std::string& contentDir);

/// Copies the game scene's objects into the engine's scene, as the scene would, and returns the
/// game camera. The game manager's tuning record is null when it did not load.
game::GameCamera* InstantiateGameScene();

/// Makes prefab the level loader's only level, loads it as the game loads a level and runs one
/// frame, so its components have started; returns its level manager (null when none started).
game::LevelManager* LoadOnlyLevel(engine::Engine& engine, const engine::AssetRef<engine::Prefab>& prefab);

} // namespace testing_support
