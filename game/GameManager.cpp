#include "game/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"

namespace game {

engine::Ref<GameManager> GameManager::s_instance;

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) { t.Field("m_data", &GameManager::m_data); }

const GameManagerData& GameManager::Data() {
    static const GameManagerData kDefaults;
    GameManager* instance = s_instance.Get();
    return instance && instance->m_data ? *instance->m_data : kDefaults;
}

helpers::ScenePrefabManager* GameManager::ScenePrefabManager() {
    GameManager* instance = s_instance.Get();
    return instance ? instance->m_scenePrefabManager.Get() : nullptr;
}

int GameManager::CurrentLevelIndex() {
    helpers::ScenePrefabManager* manager = ScenePrefabManager();
    return manager ? manager->CurrentSceneIndex() : -1;
}

void GameManager::Awake() {
    s_instance = this;
    m_scenePrefabManager = GetComponent<helpers::ScenePrefabManager>();
}

void GameManager::OnDestroy() {
    if (s_instance.Get() == this) {
        s_instance = nullptr;
    }
}

} // namespace game
