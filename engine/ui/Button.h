// Button: invokes onClick when clicked while interactable (content binds operations to it; code
// adds listeners). Subclasses may show their states their own way (DoStateTransition).
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button, Selectable)
public:
    static void Reflect(TypeBuilder<Button>& t) { t.Field("m_onClick", &Button::m_onClick); }

    Event m_onClick;
    Event& OnClick() { return m_onClick; }

    /// As a click would: onClick when the button is interactable, active and enabled.
    void Press();
    void OnPointerClick(PointerEventData& eventData) override;
};

} // namespace engine
