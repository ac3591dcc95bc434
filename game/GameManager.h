// GameManager: the root component of the game scene, alive for the whole run. It boots the game
// (frame rate, save data, quality level, the saved level, the UI), pumps the event bus every frame,
// and owns level progression: which level follows a win, the counters kept for analytics, restarts.
// Other components reach it, its tuning record and its save data through the static accessors.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Callback.h"
#include "game/GameManagerData.h"
#include "game/save/GameProgress.h"
#include "game/save/SaveDataManager.h"
#include "helpers/ScenePrefabManager.h"

#include <memory>

namespace engine {
class Transform;
}

namespace game {

/// What the game manager needs of the game's UI manager, a component among its children: one
/// initialisation on the game manager's first frame, and the win and lose screens' buttons.
class IGameUIManager {
public:
    struct InitSettings {
        helpers::IPrivacyPolicySaveData* privacyPolicySaveData = nullptr;
        bool showPrivacyIndicator = false;
        int messageBoxLayer = 2;
        int popupWindowLayer = 1;
        int blackBackgroundLayer = -1;
    };

    virtual ~IGameUIManager() = default;
    virtual void InitGameUI(const InitSettings& settings) = 0;
    /// The win screen's continue button (a static callback of that screen).
    virtual engine::Callback<>& WinContinueCallback() = 0;
    /// The lose screen's retry button (a static callback of that screen).
    virtual engine::Callback<>& LoseRetryCallback() = 0;
};

class GameManager : public engine::Behaviour {
    ENGINE_COMPONENT(GameManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<GameManager>& t);

    /// Real-time budget of one event-bus pump, in seconds.
    static constexpr float kEventProcessBudget = 1.f / 180.f;
    static constexpr int kTargetFrameRate = 60;

    /// The tuning record (designer-set).
    engine::AssetRef<GameManagerData> m_data;

    /// The one live game manager, or null.
    static GameManager* Instance() { return s_instance.Get(); }
    /// The tuning record; a fresh asset's defaults when there is no game manager or it has none.
    static const GameManagerData& Data();
    /// The save data manager the game manager owns, or null without a game manager.
    static game::SaveDataManager* SaveDataManager();
    /// The game's own progress record (coins), or null without a game manager.
    static GameProgressManager* Progress();
    static helpers::ScenePrefabManager* ScenePrefabManager();
    /// The live level's index, or -1 before the first load.
    static int CurrentLevelIndex();
    /// The live level copy's transform, or null.
    static engine::Transform* CurrentSceneTransform();

    /// The level manager's completion: records progress, chooses the next level, saves, reports.
    void OnLevelCompleted(int levelIndex);
    /// Coins the latest win earned (its level's reward; 0 before the first win of this run).
    int64_t LastWinCoins() const { return m_lastWinCoins; }
    /// A rewarded video watched for the latest win: adds (factor - 1) times its coins, once per win.
    /// False when it did nothing (already multiplied, no win yet, a factor below 2).
    bool MultiplyLastWinCoins(int factor);
    /// The win screen's continue: an interstitial when the ad pacing allows one (else the review
    /// prompt when its rule allows it), then, once no ad is on screen, ContinueAfterWin.
    void OnWinContinue();
    /// The lose screen's retry.
    void OnLoseRetry() { RestartLevel(); }
    /// A fresh copy of the live level; no saved value changes.
    void RestartLevel();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Ref<GameManager> s_instance;

    int ChooseNextLevel(int levelIndex, int sceneCount) const;
    /// Loads the level chosen at completion, counts the win, saves.
    void ContinueAfterWin();
    /// Saves the record as a new run resumes it after this win: the chosen level with its count.
    void SaveResumingAfterTheWin();

    std::unique_ptr<game::SaveDataManager> m_saveDataManager;
    std::unique_ptr<GameProgressManager> m_progress;
    engine::Ref<helpers::ScenePrefabManager> m_scenePrefabManager;
    engine::Ref<IGameUIManager> m_uiManager;
    bool m_isInstance = false;
    int64_t m_lastWinCoins = 0;
    bool m_lastWinMultiplied = false;
};

} // namespace game
