// ScenePrefabManager: owns the ordered level templates, replaces the live level copy when asked to
// load an index, and announces each load on the event bus before and after the copy is made.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/nav/NavMesh.h"

#include <vector>

namespace helpers {

class ScenePrefabManager : public engine::Behaviour {
    ENGINE_COMPONENT(ScenePrefabManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<ScenePrefabManager>& t);

    /// The level templates; the array index is the level index. At least one.
    std::vector<engine::AssetRef<engine::Prefab>> m_scenePrefabs;

    engine::GameObject* CurrentScene() const { return m_currentScene.Get(); }
    int CurrentSceneIndex() const { return m_currentSceneIndex; }
    int SceneCount() const { return static_cast<int>(m_scenePrefabs.size()); }

    void Init(int firstSceneIndex) { Load(firstSceneIndex); }
    /// Replaces the live level with a copy of template max(0, index) modulo the count.
    void Load(int sceneIndex);
    void SetScenePrefabsArray(std::vector<engine::AssetRef<engine::Prefab>> prefabs);

    void OnApplicationQuit() override;

private:
    engine::Ref<engine::GameObject> m_currentScene;
    int m_currentSceneIndex = -1;
    engine::NavMeshDataInstance m_navMeshDataInstance;
};

} // namespace helpers
