// Toggle: an on/off control. A click flips it; m_graphic (a check mark) is shown while it is on.
// onValueChanged (content bindings) and valueChanged (code, with the new value) are raised on
// every change made through SetIsOn or a click; SetIsOnWithoutNotify changes it silently.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle final : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Toggle, Selectable)
public:
    static void Reflect(TypeBuilder<Toggle>& t);

    bool m_isOn = true;
    Ref<Graphic> m_graphic;
    Event m_onValueChanged;
    /// Code listeners, with the new value.
    Callback<bool> valueChanged;

    bool IsOn() const { return m_isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;

private:
    void Set(bool on, bool notify);
};

} // namespace engine
