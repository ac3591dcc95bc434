// GameManager: the root component of the game scene. Its static accessors are how the rest of the
// game reaches the tuning record and the current level index.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/GameManagerData.h"
#include "helpers/ScenePrefabManager.h"

namespace game {

class GameManager : public engine::Behaviour {
    ENGINE_COMPONENT(GameManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<GameManager>& t);

    engine::AssetRef<GameManagerData> m_data;

    static GameManager* Instance() { return s_instance.Get(); }
    /// The tuning record; a fresh asset's defaults when there is no game manager or it has none.
    static const GameManagerData& Data();
    static helpers::ScenePrefabManager* ScenePrefabManager();
    /// The live level's index, or -1 before the first load.
    static int CurrentLevelIndex();

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<GameManager> s_instance;
    engine::Ref<helpers::ScenePrefabManager> m_scenePrefabManager;
};

} // namespace game
