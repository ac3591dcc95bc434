/*
 * Overwrites the scroll area's normalised position once per frame while a countdown runs. StartFix
 * arms the timer; Update advances it, writes the chosen axes and stops it once it has elapsed. The
 * scroll area is looked up once, in Awake; without one the timer still runs out, but nothing is
 * moved.
 */
#include "helpers/ui/widgets/AutoScrollFixer.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"

namespace helpers {

void AutoScrollFixer::Reflect(engine::TypeBuilder<AutoScrollFixer>& t) {
    t.Field("m_fixHorizontal", &AutoScrollFixer::m_fixHorizontal)
        .Field("m_fixVertical", &AutoScrollFixer::m_fixVertical)
        .Field("m_horizontalNormalizedPosition", &AutoScrollFixer::m_horizontalNormalizedPosition)
        .Field("m_verticalNormalizedPosition", &AutoScrollFixer::m_verticalNormalizedPosition)
        .Field("m_duration", &AutoScrollFixer::m_duration)
        .Method("StartFix", &AutoScrollFixer::StartFix);
}

void AutoScrollFixer::Awake() {
    m_scrollRect = GetGameObject().GetComponent<engine::ScrollRect>();
    if (!m_scrollRect) {
        engine::Debug::LogWarning("AutoScrollFixer " + GetGameObject().Name() +
                                  " has no ScrollRect beside it");
    }
}

void AutoScrollFixer::StartFix() {
    m_timer.Start(m_duration);
}

void AutoScrollFixer::Update() {
    m_timer.UpdateUnscaled();
    if (m_timer.State() == TimerState::Disabled) {
        return;
    }
    if (engine::ScrollRect* scroll = m_scrollRect.Get()) {
        // Starts from the current position so that an axis that is not pinned keeps its value:
        // with the default settings x becomes 0 and y is written back as it was read.
        engine::Vector2 position = scroll->NormalizedPosition();
        if (m_fixHorizontal) {
            position.x = m_horizontalNormalizedPosition;
        }
        if (m_fixVertical) {
            position.y = m_verticalNormalizedPosition;
        }
        if (m_fixHorizontal || m_fixVertical) {
            scroll->SetNormalizedPosition(position);
        }
    }
    // Stopped after this frame's pinning: the frame in which the time runs out still pins.
    if (m_timer.Elapsed()) {
        m_timer.Stop();
    }
}

} // namespace helpers
