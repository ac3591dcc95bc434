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
    std::vector<engine::Button*> buttons;
    GetGameObject().GetComponentsInChildren(buttons, true);
    for (engine::Button* b : buttons) {
        b->SetInteractable(interactable);
    }
    m_interactable = interactable;
}

void UIElement::StartClose(FinalAction finalAction) {
    if (finalAction == FinalAction::DestroySelf) {
        engine::Destroy(&GetGameObject());
    } else if (finalAction == FinalAction::DisableSelf) {
        GetGameObject().SetActive(false);
    }
}

} // namespace helpers
