// AutoScrollFixer: pins a scroll area to a normalised position (horizontal, vertical or both) for a
// short time after StartFix, so that a layout change or leftover inertia does not move it away.
// Unscaled time.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/Timer.h"

namespace engine {
class ScrollRect;
}

namespace helpers {

class AutoScrollFixer : public engine::Behaviour {
    ENGINE_COMPONENT(AutoScrollFixer, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AutoScrollFixer>& t);

    bool m_fixHorizontal = true;
    bool m_fixVertical = false;
    /// 0..1: left to right.
    float m_horizontalNormalizedPosition = 0.f;
    /// 0..1: bottom to top.
    float m_verticalNormalizedPosition = 0.f;
    /// Seconds the position is pinned.
    float m_duration = 0.1f;

    /// Starts (or restarts) the pinning.
    void StartFix();
    bool IsFixing() const { return m_timer.State() != TimerState::Disabled; }

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::ScrollRect> m_scrollRect;
    Timer m_timer;
};

} // namespace helpers
