// ButtonSoundHandler: gives a button its press and release sounds through the live audio manager.
// It receives the pointer events of the widget on its own object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace helpers {

class ButtonSoundHandler : public engine::Behaviour,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler {
    ENGINE_COMPONENT(ButtonSoundHandler, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<ButtonSoundHandler>& t);

    /// Pointer pressed on the button: "button_click".
    void OnPointerDown(engine::PointerEventData& eventData) override;
    /// Pointer released: "button_click_release".
    void OnPointerUp(engine::PointerEventData& eventData) override;
};

} // namespace helpers
