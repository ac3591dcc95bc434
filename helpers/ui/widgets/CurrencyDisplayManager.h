// CurrencyDisplayManager: a currency counter. An addition waits its delay, sends coin flyers from a
// start point to the counter, and then, after a further wait while they fly, counts the shown
// amount up to the new one with a tick sound. It does not write a label: its owner reads the
// animator's text or CurrentValue. Unscaled time.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "helpers/Timer.h"
#include "helpers/ui/widgets/CurrencyDisplayEventData.h"
#include "helpers/ui/widgets/UIFlyerSpawnerData.h"
#include "helpers/ui/widgets/UINumberTextAnimator.h"

#include <cstdint>

namespace helpers {

class UIFlyerSpawner;

class CurrencyDisplayManager : public engine::Behaviour {
    ENGINE_COMPONENT(CurrencyDisplayManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CurrencyDisplayManager>& t);

    /// The sound played on every tick of a count up.
    static constexpr const char* kTickSound = "currency_added_tick";

    /// Extra seconds before counting when coins fly.
    float m_textUpdateDelay = 1.f;
    /// Seconds one count takes.
    float m_textUpdateDuration = 1.f;
    bool m_flyerSpawnEnabled = true;
    engine::Ref<UIFlyerSpawner> m_flyerSpawner;
    UIFlyerSpawnerData m_flyerSpawnerData;
    /// Seconds between ticks while counting up.
    float m_vibrationWithSoundDeltaTime = 0.05f;
    /// Kept for designers; nothing vibrates.
    bool m_vibrationEnabled = true;
    bool m_soundEnabled = true;

    /// The value shown now (the whole part of the animator's value).
    int64_t CurrentValue() const { return m_currentValue; }
    /// The value counted towards.
    int64_t TargetValue() const { return static_cast<int64_t>(m_textAnimator.TargetValue()); }
    const UINumberTextAnimator& TextAnimator() const { return m_textAnimator; }

    /// Shows initialValue at once.
    void Create(int64_t initialValue);
    /// Schedules the flyers and the count of an addition; a pending one completes at once first.
    void OnCurrencyAdded(const CurrencyDisplayEventData& evt);

    void Start() override;
    void Update() override;

private:
    void EndFlyerTimer();
    void EndCountTimer();

    UINumberTextAnimator m_textAnimator{0.0, true, 1.f, 0.001f};
    Timer m_textUpdateTimer;
    CurrencyDisplayEventData m_pendingEvent;
    Timer m_flyerSpawnTimer;
    Timer m_vibrationTimer;
    int64_t m_currentValue = 0;
};

} // namespace helpers
