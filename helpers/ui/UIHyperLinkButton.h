// UIHyperLinkButton: a button that opens its address in the platform's browser. The address goes
// through engine::Application::OpenURL, which refuses anything but web, mail and store addresses;
// an empty address makes the button do nothing.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

#include <string>

namespace engine {
class Button;
}

namespace helpers {

class UIHyperLinkButton final : public engine::Behaviour {
    ENGINE_COMPONENT(UIHyperLinkButton, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIHyperLinkButton>& t);

    std::string m_URL;
    /// The button on the same object, found on creation.
    engine::Ref<engine::Button> m_button;

    void Awake() override;

private:
    void OnClicked();
};

} // namespace helpers
