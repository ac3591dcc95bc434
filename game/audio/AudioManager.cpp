// The game's audio manager: settings gates, and the game's own sounds from the level's callbacks
// and from the player's runner.
#include "game/audio/AudioManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManager.h"
#include "game/audio/GameSoundNames.h"
#include "game/level/CheckPoint.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"

#include <glm/geometric.hpp>

namespace game {

namespace {

/// Running free needs some ground speed; a runner at rest on a platform is not running.
constexpr float kFreeRunningSpeed = 1.f;

// Judged by animation, not by physics: free movement in an animation other than Jumping or
// Detaching counts as grounded, and so does every other movement state.
bool IsAirborne(MovementState state, AnimState animState) {
    return state == MovementState::FreeMovement &&
           (animState == AnimState::Jumping || animState == AnimState::Detaching);
}

// On the spline the mover's own speed decides; in free movement only the body's horizontal speed
// does. A velocity of (0.6, -5, 0.9) gives about 1.08 and counts as running, the fall of 5 being
// ignored. Attached, airborne or without a body, the answer is false.
bool IsRunning(const Mover& mover) {
    if (mover.m_state == MovementState::SplineMovement) {
        return mover.Speed() > AudioManager::kRunningSpeed;
    }
    if (mover.m_state == MovementState::FreeMovement && !IsAirborne(mover.m_state, mover.m_animState)) {
        if (const engine::Rigidbody* body = mover.MainRigidbody()) {
            const engine::Vector3 v = body->Velocity();
            return glm::length(engine::Vector2(v.x, v.z)) > kFreeRunningSpeed;
        }
    }
    return false;
}

} // namespace

// Null when the base's instance is missing or is not of this class.
AudioManager* AudioManager::Instance() {
    return dynamic_cast<AudioManager*>(InstanceBase());
}

// Looked up again on each call, so a changed setting takes effect at the next read. The defaults
// are static because a reference to them is returned.
const Settings& AudioManager::LiveSettings() {
    static const Settings kDefaults;
    game::SaveDataManager* saves = GameManager::SaveDataManager();
    return saves ? saves->Data().m_settings : kDefaults;
}

void AudioManager::Awake() {
    BaseAudioManager2D::Awake();
    if (!m_subscribed) {
        m_subscribed = true;
        Mover::OnDeath.Subscribe(this, &AudioManager::HandleDeath);
        LevelManager::OnLevelCompleted.Subscribe(this, &AudioManager::HandleLevelCompleted);
        LevelManager::OnLevelFailed.Subscribe(this, &AudioManager::HandleLevelFailed);
    }
}

void AudioManager::OnDestroy() {
    // The callbacks hold this component's address: they must not outlive it.
    if (m_subscribed) {
        m_subscribed = false;
        Mover::OnDeath.Unsubscribe(this, &AudioManager::HandleDeath);
        LevelManager::OnLevelCompleted.Unsubscribe(this, &AudioManager::HandleLevelCompleted);
        LevelManager::OnLevelFailed.Unsubscribe(this, &AudioManager::HandleLevelFailed);
    }
    BaseAudioManager2D::OnDestroy();
}

void AudioManager::Update() {
    SetMusicEnabled(LiveSettings().musicOn);
    WatchPlayer();
}

bool AudioManager::IsAllowedToPlaySounds() {
    return LiveSettings().sfxOn;
}

// Finds sounds by comparing the runner with the snapshot the previous call left in m_watch, so the
// snapshot may be overwritten only after all comparisons are done.
void AudioManager::WatchPlayer() {
    LevelManager* level = LevelManager::Instance();
    Player* player = level ? level->m_player() : nullptr;
    Mover* mover = player ? player->m_mover() : nullptr;
    const float dt = engine::Time::DeltaTime();

    // Kept apart from m_watch, so a runner respawned in the same level does not sound its old
    // checkpoint again.
    if (level != m_watchedLevel.Get()) {
        m_watchedLevel = level;
        m_heardCheckPoint = nullptr;
    }
    // A null level also ends here, which is why the code below uses level unchecked.
    if (!mover || mover != m_watch.mover.Get()) {
        // A new level or a respawned runner: take its state as it is, without sounds.
        StopLoopSound(GameSoundNames::run_loop);
        m_watch = PlayerWatch{};
        if (mover) {
            m_watch.mover = mover;
            m_watch.state = mover->m_state;
            m_watch.animState = mover->m_animState;
            m_watch.airborne = IsAirborne(mover->m_state, mover->m_animState);
        }
        return;
    }

    PlayerWatch& w = m_watch;
    const bool playing = level->m_state() == LevelState::Playing && !mover->IsDead();
    const bool airborne = IsAirborne(mover->m_state, mover->m_animState);
    CheckPoint* checkPoint = mover->LastCheckPoint.Get();
    if (playing) {
        const bool jumped = mover->m_animState == AnimState::Jumping && w.animState != AnimState::Jumping;
        const bool letGo =
            w.state == MovementState::Attached && mover->m_state == MovementState::FreeMovement;
        // Letting go counts even without the Jumping animation; when both happen in one frame, a
        // single sound plays.
        if (jumped || letGo) {
            PlaySound(GameSoundNames::jump);
        }
        if (mover->m_state == MovementState::Attached && w.state != MovementState::Attached) {
            PlaySound(GameSoundNames::hang);
        } else if (w.airborne && !airborne && w.airTime >= kMinAirTimeForLanding &&
                   mover->m_state != MovementState::Attached) {
            PlaySound(GameSoundNames::land);
        }
        // The level's start is where every run begins: passing it is no news.
        if (checkPoint && checkPoint != m_heardCheckPoint.Get() &&
            checkPoint != level->m_startCheckPoint.Get()) {
            PlaySound(GameSoundNames::checkpoint);
        }
    }
    // Also noted while not playing, and for the start checkpoint, so neither sounds later.
    if (checkPoint) {
        m_heardCheckPoint = checkPoint;
    }
    if (playing && IsRunning(*mover)) {
        StartLoopSound(GameSoundNames::run_loop);
    } else {
        StopLoopSound(GameSoundNames::run_loop);
    }

    // Counts from the first airborne frame, which stores 0. With frames of 0.02 s, three airborne
    // frames store 0, 0.02 and 0.04, and the landing test on the fourth reads 0.04.
    w.airTime = airborne ? (w.airborne ? w.airTime + dt : 0.f) : 0.f;
    w.airborne = airborne;
    w.state = mover->m_state;
    w.animState = mover->m_animState;
}

// The run loop is left to WatchPlayer, which stops it once the watched mover is dead.
void AudioManager::HandleDeath(Mover*, bool) {
    PlaySound(GameSoundNames::death_hit);
}

// The loop ends here at once instead of running on until the next Update.
void AudioManager::HandleLevelCompleted(int) {
    StopLoopSound(GameSoundNames::run_loop);
    PlaySound(GameSoundNames::win_fanfare);
}

void AudioManager::HandleLevelFailed(int) {
    StopLoopSound(GameSoundNames::run_loop);
    PlaySound(GameSoundNames::lose_sting);
}

} // namespace game
