/*
 * Forwards scene queries and loads to the Engine singleton and keeps no scene state of its own;
 * the two callbacks are static, so listeners across the program share them.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"

namespace engine {

Callback<Scene*, Scene*> SceneManager::activeSceneChanged;
Callback<Scene*> SceneManager::sceneLoaded;

Scene& SceneManager::ActiveScene() {
    return Engine::Get().ActiveScene();
}

int SceneManager::SceneCountInBuildSettings() {
    return Engine::Get().SceneCount();
}

void SceneManager::LoadScene(int buildIndex) {
    Engine::Get().LoadScene(buildIndex);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Engine::Get().LoadSceneAsync(buildIndex);
}

} // namespace engine
