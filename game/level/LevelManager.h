// LevelManager: the root component of a level copy. It applies the level's look, finds the player's
// runner, turns on the first camera point and waits for the first touch; then it respawns dead
// runners at their checkpoints, switches camera points, and ends in a win or a failure that its
// static callbacks report.
#pragma once

#include "engine/core/Callback.h"
#include "game/level/CheckPoint.h"
#include "helpers/ScenePrefabBase.h"

#include <cstdint>
#include <vector>

namespace game {

class CameraPoint;
class Mover;
class Player;

enum class LevelState : int32_t { WaitingToStart = 0, Playing = 1, Failed = 2, Won = 3 };
ENGINE_ENUM_NAMES(LevelState, {{0, "WaitingToStart"}, {1, "Playing"}, {2, "Failed"}, {3, "Won"}})

class LevelManager : public helpers::ScenePrefabBase {
    ENGINE_COMPONENT(LevelManager, helpers::ScenePrefabBase)
public:
    static void Reflect(engine::TypeBuilder<LevelManager>& t);

    /// Raised when play starts.
    static engine::Callback<> OnGameplayStart;
    /// Raised when the level is won, with GameManager::CurrentLevelIndex().
    static engine::Callback<int> OnLevelCompleted;
    /// Raised when the level is failed, with GameManager::CurrentLevelIndex().
    static engine::Callback<int> OnLevelFailed;

    /// Where a runner that has passed no checkpoint is respawned: the level's start.
    engine::Ref<CheckPoint> m_startCheckPoint;

    /// The level manager of the current level (the last one created).
    static LevelManager* Instance() { return s_instance.Get(); }
    LevelState m_state() const { return m_levelState; }
    Player* m_player() const { return m_playerRef.Get(); }

    /// Only while waiting to start: Playing, then OnGameplayStart.
    void StartGameplay();
    /// Only while Playing: Won, then OnLevelCompleted.
    void Win();
    /// Only while Playing: Failed, then OnLevelFailed.
    void Fail();
    void Mover_OnDeath(Mover* mover, bool respawn);
    /// Recreates a dead runner at its last checkpoint (or the level's start).
    void RespawnMover(Mover& deadMover);
    /// How many respawns have been attempted since the process started (any level): a respawn
    /// makes a new runner, so whoever counts a frame's allocations can tell those frames apart.
    static uint64_t RespawnCount() { return s_respawnCount; }
    /// Makes point the level's only active camera point.
    void EnableCameraPoint(CameraPoint& point, float smoothTime);
    /// The camera point the level turned on last (at its start or through EnableCameraPoint), or
    /// null before the level has started.
    CameraPoint* ActiveCameraPoint() const { return m_activeCameraPoint.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Ref<LevelManager> s_instance;
    static inline uint64_t s_respawnCount = 0;
    LevelState m_levelState = LevelState::WaitingToStart;
    engine::Ref<Player> m_playerRef;
    engine::Ref<CameraPoint> m_activeCameraPoint;
    bool m_subscribed = false;
    std::vector<CameraPoint*> m_activePoints; ///< scratch list of EnableCameraPoint, valid only during it
};

} // namespace game
