// UIPointerEventHandler: relays the pointer going down and up on its object to code listeners, and
// says whether the pointer is held on it (false again once the object is disabled).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Callback.h"
#include "engine/ui/PointerEvents.h"

namespace helpers {

class UIPointerEventHandler : public engine::Behaviour,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler {
    ENGINE_COMPONENT(UIPointerEventHandler, engine::Behaviour)
public:
    engine::Callback<engine::PointerEventData&> OnPointerDownEvent;
    engine::Callback<engine::PointerEventData&> OnPointerUpEvent;

    bool IsHolding() const { return m_isHolding; }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnDisable() override;

private:
    bool m_isHolding = false;
};

} // namespace helpers
