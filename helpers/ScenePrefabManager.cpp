/*
 * Load swaps one level copy for another: it announces the change, destroys the old copy,
 * instantiates the new one, exchanges the navigation data and announces again. Both events carry
 * the previous and new index and differ in their last argument.
 */
#include "helpers/ScenePrefabManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/EventManager.h"
#include "helpers/LoadingScenePrefabEvent.h"
#include "helpers/ScenePrefabBase.h"

#include <algorithm>

namespace helpers {

void ScenePrefabManager::Reflect(engine::TypeBuilder<ScenePrefabManager>& t) {
    t.Field("m_scenePrefabs", &ScenePrefabManager::m_scenePrefabs);
}

void ScenePrefabManager::Load(int sceneIndex) {
    if (m_scenePrefabs.empty()) {
        engine::Debug::LogError("ScenePrefabManager has no level templates to load");
        return;
    }
    const int prev = m_currentSceneIndex;
    // With 5 templates, 7 gives 2 and -3 gives 0. The empty check above also keeps this modulo
    // from dividing by zero.
    const int index = std::max(0, sceneIndex) % SceneCount();
    LoadingScenePrefabEvent before(prev, index, false);
    // Sent while CurrentScene and CurrentSceneIndex still describe the outgoing level.
    EventManager::ProcessEventNow(before);
    if (engine::GameObject* live = m_currentScene.Get()) {
        engine::Destroy(live); // removed at the end of the frame: old and new coexist until then
    }
    const engine::AssetRef<engine::Prefab>& prefab = m_scenePrefabs[static_cast<size_t>(index)];
    engine::GameObject* copy = prefab ? engine::Instantiate(*prefab) : nullptr;
    m_currentScene = copy;
    m_currentSceneIndex = index;
    ScenePrefabBase* base = copy ? copy->GetComponent<ScenePrefabBase>() : nullptr;
    if (!base) {
        engine::Debug::LogError("Level Prefab has no 'ScenePrefabBase' Component! Add it!");
        return;
    }
    // The old level's navigation data goes before the new is added, so the two do not overlap.
    if (m_navMeshDataInstance.Valid()) {
        engine::NavMesh::RemoveNavMeshData(m_navMeshDataInstance);
    }
    if (base->m_navMeshData) {
        m_navMeshDataInstance = engine::NavMesh::AddNavMeshData(base->m_navMeshData);
    }
    LoadingScenePrefabEvent after(prev, index, true);
    EventManager::ProcessEventNow(after);
}

// Loads nothing itself. The index returns to -1, so the next Load reports -1 as the previous
// level.
void ScenePrefabManager::SetScenePrefabsArray(std::vector<engine::AssetRef<engine::Prefab>> prefabs) {
    if (engine::GameObject* live = m_currentScene.Get()) {
        engine::Destroy(live);
    }
    m_currentScene = nullptr;
    m_currentSceneIndex = -1;
    m_scenePrefabs = std::move(prefabs);
}

void ScenePrefabManager::OnApplicationQuit() {
    if (m_navMeshDataInstance.Valid()) {
        engine::NavMesh::RemoveNavMeshData(m_navMeshDataInstance);
    }
}

} // namespace helpers
