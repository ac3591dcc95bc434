// UIElement: the manager's bookkeeping, interactivity of the element's buttons, plain closing.
#include "helpers/ui/UIElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/ui/Button.h"

#include <vector>

namespace helpers {

void UIElement::Construct(const std::string& name, UILifeTime lifeTime, int layer) {
    m_interactable = true;
    m_removed = false;
    m_hasDisabledOthers = false;
    GetGameObject().SetName(name);
    m_layer = layer;
    m_lifeTime = lifeTime;
}

void UIElement::SetInteractable(bool interactable) {
    // The list's room is kept between calls (taken out while in use, so a nested call is safe):
    // elements shown again in play do not allocate for it.
    static thread_local std::vector<engine::Button*> s_buttons;
    std::vector<engine::Button*> buttons = std::move(s_buttons);
    buttons.clear();
    GetGameObject().GetComponentsInChildren(buttons, true);
    for (engine::Button* b : buttons) {
        b->SetInteractable(interactable);
    }
    m_interactable = interactable;
    s_buttons = std::move(buttons);
}

void UIElement::StartClose(FinalAction finalAction) {
    if (finalAction == FinalAction::DestroySelf) {
        engine::Destroy(&GetGameObject());
    } else if (finalAction == FinalAction::DisableSelf) {
        GetGameObject().SetActive(false);
    }
}

} // namespace helpers
