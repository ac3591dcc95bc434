// UIHyperLinkButton: its button's click opens the address through the checked address opener.
#include "helpers/ui/UIHyperLinkButton.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Button.h"

namespace helpers {

void UIHyperLinkButton::Reflect(engine::TypeBuilder<UIHyperLinkButton>& t) {
    t.Field("m_URL", &UIHyperLinkButton::m_URL);
}

void UIHyperLinkButton::Awake() {
    m_button = GetGameObject().GetComponent<engine::Button>();
    if (engine::Button* button = m_button.Get()) {
        // The button is on this object and goes with it: the listener never outlives this.
        button->OnClick().AddListener([this] { OnClicked(); });
    }
}

void UIHyperLinkButton::OnClicked() {
    if (!m_URL.empty()) {
        // OpenURL refuses (with a warning) whatever is not a web, mail or store address.
        static_cast<void>(engine::Application::OpenURL(m_URL));
    }
}

} // namespace helpers
