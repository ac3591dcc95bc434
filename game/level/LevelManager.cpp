/*
 * Runs a level as a small state machine: Start leaves it waiting, StartGameplay makes it Playing,
 * and Win or Fail ends it. Each change is stored before its static callback is invoked, so a
 * handler already sees the new state. Deaths arrive through Mover::OnDeath, and a player's death
 * without respawn becomes a Fail. RespawnMover replaces the runner's object with a new one, so a
 * pointer to the old runner must not be kept across it.
 */
#include "game/level/LevelManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/GameManager.h"
#include "game/camera/CameraPoint.h"
#include "game/runner/Mover.h"

#include <vector>

namespace game {

engine::Callback<> LevelManager::OnGameplayStart;
engine::Callback<int> LevelManager::OnLevelCompleted;
engine::Callback<int> LevelManager::OnLevelFailed;
engine::Ref<LevelManager> LevelManager::s_instance;

void LevelManager::Reflect(engine::TypeBuilder<LevelManager>& t) {
    t.Field("m_startCheckPoint", &LevelManager::m_startCheckPoint);
}

void LevelManager::Awake() {
    // The newest level to awake takes over as the instance, replacing any earlier one.
    s_instance = this;
}

void LevelManager::Start() {
    ScenePrefabBase::Start();
    m_levelState = LevelState::WaitingToStart;
    m_playerRef = GetGameObject().GetComponentInChildren<Player>(false);
    // The first active camera point of the level, with the camera's own smooth time.
    if (CameraPoint* point = GetGameObject().GetComponentInChildren<CameraPoint>(false)) {
        point->Enable(0.f);
        m_activeCameraPoint = point;
    }
    Mover::OnDeath.Subscribe(this, &LevelManager::Mover_OnDeath);
    m_subscribed = true;
}

void LevelManager::OnDestroy() {
    // The flag pairs this with Start, so a level destroyed before it started does not unsubscribe
    // a handler it never added.
    if (m_subscribed) {
        Mover::OnDeath.Unsubscribe(this, &LevelManager::Mover_OnDeath);
        m_subscribed = false;
    }
}

void LevelManager::StartGameplay() {
    if (m_levelState != LevelState::WaitingToStart) {
        return;
    }
    m_levelState = LevelState::Playing;
    OnGameplayStart.Invoke();
}

void LevelManager::Win() {
    // A finish reached after a failure, or a second time, must not count.
    if (m_levelState != LevelState::Playing) {
        return;
    }
    // Stored before the callback, so a Win or Fail called from a handler finds the level no longer
    // Playing and returns.
    m_levelState = LevelState::Won;
    OnLevelCompleted.Invoke(GameManager::CurrentLevelIndex());
}

void LevelManager::Fail() {
    if (m_levelState != LevelState::Playing) {
        return;
    }
    m_levelState = LevelState::Failed;
    OnLevelFailed.Invoke(GameManager::CurrentLevelIndex());
}

void LevelManager::Mover_OnDeath(Mover* mover, bool respawn) {
    // A rival's death, or a death that will be followed by a respawn, leaves the level running.
    if (!respawn && mover && mover->GetComponent<Player>()) {
        Fail();
    }
}

void LevelManager::RespawnMover(Mover& deadMover) {
    // Counted before the checks below, so an attempt that ends in the error branch is included.
    ++s_respawnCount;
    CheckPoint* cp = deadMover.LastCheckPoint.Get();
    if (!cp) {
        cp = m_startCheckPoint.Get();
    }
    const bool isPlayer = deadMover.GetComponent<Player>() != nullptr;
    const GameManagerData& data = GameManager::Data();
    const engine::AssetRef<engine::Prefab>& prefab = isPlayer ? data.m_playerPrefab : data.m_aiPlayerPrefab;
    engine::TrackSpline* track = cp ? cp->m_spline.Get() : nullptr;
    // A respawn needs a place, a track to be parented to and a template; the message names the
    // first of these that is lacking, in that order.
    if (!cp || !track || !prefab) {
        const char* reason = !cp      ? "it passed no checkpoint and the level names no start checkpoint"
                             : !track ? "its checkpoint has no track"
                                      : "the game data has no runner template for it";
        engine::Debug::LogError("Cannot respawn '" + deadMover.GetGameObject().Name() + "': " + reason);
        engine::Destroy(&deadMover.GetGameObject());
        if (isPlayer) {
            Fail(); // the player cannot come back: end the level rather than leave it running for ever
        }
        return;
    }
    engine::GameObject* copy = engine::Instantiate(*prefab, cp->GetTransform().Position(),
                                                   engine::Quat::Identity(), &track->GetTransform());
    if (!copy) {
        return;
    }
    if (Mover* fresh = copy->GetComponent<Mover>()) {
        // The new runner takes over from the dead one before that one is given up for destruction
        // below.
        fresh->CopyConstruct(deadMover);
    }
    engine::Destroy(&deadMover.GetGameObject());
    if (isPlayer) {
        // The stored reference still names the old runner, so it is moved to the replacement; a
        // rival's respawn touches neither this nor the camera.
        m_playerRef = copy->GetComponent<Player>();
        if (CameraTrigger* trigger = cp->m_cameraTrigger.Get()) {
            if (CameraPoint* point = trigger->m_cameraPoint.Get()) {
                // Goes back to the view belonging to the checkpoint, since the player may have
                // died under a later camera point.
                EnableCameraPoint(*point, trigger->m_cameraSmoothTime);
            }
        }
    }
}

void LevelManager::EnableCameraPoint(CameraPoint& point, float smoothTime) {
    if (LevelManager* current = Instance()) {
        // Reused between calls: camera triggers switch points while the level runs.
        std::vector<CameraPoint*>& active = current->m_activePoints;
        active.clear();
        current->GetGameObject().GetComponentsInChildren(active, false);
        for (CameraPoint* p : active) {
            // The requested point may be in this list too, which is why it is enabled only after
            // the loop.
            p->GetGameObject().SetActive(false);
        }
        active.clear();
        // A point outside this level's hierarchy is still enabled below but is not recorded as the
        // level's own.
        if (point.GetTransform().IsChildOf(current->GetTransform())) {
            current->m_activeCameraPoint = &point;
        }
    }
    point.Enable(smoothTime);
}

} // namespace game
