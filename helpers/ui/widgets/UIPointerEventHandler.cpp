/*
 * Listeners run before m_isHolding changes, so IsHolding still gives them the state from before
 * the press or release.
 */
#include "helpers/ui/widgets/UIPointerEventHandler.h"

namespace helpers {

void UIPointerEventHandler::OnPointerDown(engine::PointerEventData& eventData) {
    OnPointerDownEvent.Invoke(eventData);
    m_isHolding = true;
}

void UIPointerEventHandler::OnPointerUp(engine::PointerEventData& eventData) {
    OnPointerUpEvent.Invoke(eventData);
    m_isHolding = false;
}

void UIPointerEventHandler::OnDisable() {
    m_isHolding = false;
}

} // namespace helpers
