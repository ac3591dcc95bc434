/*
 * Turns each addition into two delayed actions, spawning flyers and giving the number animator a
 * new target, each on its own timer. OnCurrencyAdded stores the event and arms the timers; Update
 * advances them and calls EndFlyerTimer and EndCountTimer as they elapse. A third timer spaces the
 * tick sounds while the animator counts up.
 */
#include "helpers/ui/widgets/CurrencyDisplayManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/ui/widgets/UIFlyerSpawner.h"

namespace helpers {

void CurrencyDisplayManager::Reflect(engine::TypeBuilder<CurrencyDisplayManager>& t) {
    t.Field("m_textUpdateDelay", &CurrencyDisplayManager::m_textUpdateDelay)
        .Field("m_textUpdateDuration", &CurrencyDisplayManager::m_textUpdateDuration)
        .Field("m_flyerSpawnEnabled", &CurrencyDisplayManager::m_flyerSpawnEnabled)
        .Field("m_flyerSpawner", &CurrencyDisplayManager::m_flyerSpawner)
        .Field("m_flyerSpawnerData", &CurrencyDisplayManager::m_flyerSpawnerData)
        .Field("m_vibrationWithSoundDeltaTime", &CurrencyDisplayManager::m_vibrationWithSoundDeltaTime)
        .Field("m_vibrationEnabled", &CurrencyDisplayManager::m_vibrationEnabled)
        .Field("m_soundEnabled", &CurrencyDisplayManager::m_soundEnabled);
}

void CurrencyDisplayManager::Create(int64_t initialValue) {
    // m_textUpdateDuration reaches the animator only here, so a later change to it has no effect
    // on counts until Create runs again.
    m_textAnimator.Reset(double(initialValue), true, m_textUpdateDuration, 0.001f);
    m_currentValue = initialValue;
}

void CurrencyDisplayManager::Start() {
    // The flyers' copies are made now rather than in the frame the first coins fly.
    if (m_flyerSpawnEnabled) {
        if (UIFlyerSpawner* spawner = m_flyerSpawner.Get()) {
            spawner->Prewarm(m_flyerSpawnerData);
        }
    }
}

void CurrencyDisplayManager::OnCurrencyAdded(const CurrencyDisplayEventData& evt) {
    if (m_flyerSpawnTimer.State() != TimerState::Disabled) {
        EndFlyerTimer();
    }
    // Must come before m_pendingEvent is overwritten, because EndCountTimer takes the earlier
    // addition's amount from it.
    if (m_textUpdateTimer.State() != TimerState::Disabled) {
        EndCountTimer();
    }
    m_pendingEvent = evt;
    if (evt.amountAdded > 0 && m_flyerSpawnEnabled) {
        m_flyerSpawnTimer.Start(evt.delay);
    }
    // With a delay of 0.5 and the default extra wait of 1, an addition of 10 starts counting after
    // 1.5 s; an amount of 0 or less starts after 0.5 s.
    m_textUpdateTimer.Start(evt.delay + (evt.amountAdded > 0 ? m_textUpdateDelay : 0.f));
}

void CurrencyDisplayManager::EndFlyerTimer() {
    m_flyerSpawnTimer.Stop();
    if (UIFlyerSpawner* spawner = m_flyerSpawner.Get()) {
        spawner->Spawn(m_flyerSpawnerData);
    } else {
        engine::Debug::LogWarning("CurrencyDisplayManager " + GetGameObject().Name() +
                                  ": no flyer spawner is set; no coins fly");
    }
}

void CurrencyDisplayManager::EndCountTimer() {
    m_textUpdateTimer.Stop();
    m_textAnimator.SetTargetValue(double(m_pendingEvent.newAmount));
}

void CurrencyDisplayManager::Update() {
    m_textUpdateTimer.UpdateUnscaled();
    m_flyerSpawnTimer.UpdateUnscaled();
    m_textAnimator.Update();
    // The animator moves before the timers are checked, so a count released below first advances
    // in the next frame. The cast drops the fraction: 12.9 is shown as 12.
    m_currentValue = static_cast<int64_t>(m_textAnimator.CurrentValue());

    if (m_textUpdateTimer.Elapsed()) {
        EndCountTimer();
    }
    if (m_flyerSpawnTimer.Elapsed()) {
        EndFlyerTimer();
    }

    // Only a count up ticks.
    if (!m_textAnimator.IsDone() && m_textAnimator.CurrentValue() <= m_textAnimator.TargetValue() &&
        m_vibrationTimer.State() == TimerState::Disabled) {
        m_vibrationTimer.Start(m_vibrationWithSoundDeltaTime);
    }
    // Advanced even when the count has finished, so a tick begun near its end still sounds.
    // Stopping the timer below lets the check above start the next one.
    m_vibrationTimer.UpdateUnscaled();
    if (m_vibrationTimer.Elapsed()) {
        m_vibrationTimer.Stop();
        if (m_soundEnabled) {
            BaseAudioManager2D::Play(kTickSound);
        }
    }
}

} // namespace helpers
