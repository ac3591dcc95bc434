// EventTrigger: turns pointer events on its object into designer-bound notifications, for objects
// that are no control (a press on a screen's empty background).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventTrigger final : public Behaviour,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler {
    ENGINE_COMPONENT(EventTrigger, Behaviour)
public:
    static void Reflect(TypeBuilder<EventTrigger>& t) {
        t.Field("m_onPointerDown", &EventTrigger::m_onPointerDown)
            .Field("m_onPointerUp", &EventTrigger::m_onPointerUp)
            .Field("m_onPointerClick", &EventTrigger::m_onPointerClick);
    }

    Event m_onPointerDown;
    Event m_onPointerUp;
    Event m_onPointerClick;

    void OnPointerDown(PointerEventData&) override { m_onPointerDown.Invoke(); }
    void OnPointerUp(PointerEventData&) override { m_onPointerUp.Invoke(); }
    void OnPointerClick(PointerEventData&) override { m_onPointerClick.Invoke(); }
};

} // namespace engine
