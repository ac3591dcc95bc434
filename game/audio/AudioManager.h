// AudioManager: the game's audio manager. Its effects gate and its music switch follow the player's
// saved settings (sound effects on/off, music on/off; a change takes effect on the next frame). It
// also plays the game's own sounds: a death hit for every runner's death, the win fanfare and the
// lose sting from the level's callbacks, and, from watching the player's runner every frame while
// the level plays, the jump, landing, hang and checkpoint sounds and the run loop.
#pragma once

#include "engine/core/Object.h"
#include "game/runner/MoverTypes.h"
#include "game/save/Settings.h"
#include "helpers/audio/BaseAudioManager2D.h"

namespace game {

class CheckPoint;
class LevelManager;
class Mover;

class AudioManager : public helpers::BaseAudioManager2D {
    ENGINE_COMPONENT(AudioManager, helpers::BaseAudioManager2D)
public:
    /// Seconds in the air before touching the ground counts as a landing: a runner that has just
    /// jumped is still seen on the ground for a step, which is no landing.
    static constexpr float kMinAirTimeForLanding = 0.2f;
    /// Track speed (units per second) above which the player's runner is running.
    static constexpr float kRunningSpeed = 0.1f;

    /// The live audio manager if it is the game's, else null.
    static AudioManager* Instance();
    /// The settings the gates read: the live save data's, or the defaults (all on) without one.
    static const Settings& LiveSettings();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// Settings::sfxOn of the live save data.
    bool IsAllowedToPlaySounds() override;

private:
    /// What the player's runner did last frame, to find its moments.
    struct PlayerWatch {
        engine::Ref<Mover> mover;
        MovementState state = MovementState::SplineMovement;
        AnimState animState = AnimState::Walking;
        bool airborne = false;
        float airTime = 0.f;
    };

    void WatchPlayer();
    void HandleDeath(Mover* runner, bool respawn);
    void HandleLevelCompleted(int levelIndex);
    void HandleLevelFailed(int levelIndex);

    PlayerWatch m_watch;
    /// The level watched, and the last checkpoint heard in it: a respawned runner that reaches
    /// the checkpoint it was respawned at is not heard again.
    engine::Ref<LevelManager> m_watchedLevel;
    engine::Ref<CheckPoint> m_heardCheckPoint;
    bool m_subscribed = false;
};

} // namespace game
