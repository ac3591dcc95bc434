// Selectable, Button and Toggle: pointer state, colour tint, clicks and on/off values.
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"

namespace engine {

// Turns pointer events into a tint and into button or toggle actions. The handlers keep two flags,
// pressed and hovered; CurrentSelectionState reduces them to one state, and RefreshTint sends the
// matching colour to the target graphic. Button and Toggle act on clicks only while IsInteractable
// holds.
void ColorBlock::Reflect(TypeBuilder<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

const Color& ColorBlock::ForState(SelectionState state) const {
    switch (state) {
    case SelectionState::Highlighted:
        return highlightedColor;
    case SelectionState::Pressed:
        return pressedColor;
    case SelectionState::Selected:
        return selectedColor;
    case SelectionState::Disabled:
        return disabledColor;
    case SelectionState::Normal:
        break;
    }
    return normalColor;
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("m_interactable", &Selectable::m_interactable)
        .Field("m_transition", &Selectable::m_transition)
        .Field("m_targetGraphic", &Selectable::m_targetGraphic)
        .Field("m_colors", &Selectable::m_colors);
}

void Selectable::SetInteractable(bool on) {
    m_interactable = on;
    if (!on) {
        // Drop a press in progress, but keep the hover flag: if the pointer is still over the
        // control when it is switched on again, it shows as highlighted at once.
        m_pressed = false;
    }
    RefreshTint(true);
}

bool Selectable::IsInteractable() const {
    return m_interactable && IsActiveAndEnabled();
}

void Selectable::Awake() {
    // A graphic assigned beforehand wins; otherwise the object's own is used. If there is none
    // either, DoStateTransition does nothing.
    if (!m_targetGraphic) {
        m_targetGraphic = GetGameObject().GetComponent<Graphic>();
    }
}

void Selectable::OnEnable() {
    RefreshTint(true);
}

void Selectable::OnDisable() {
    // Clear both flags so that a control enabled again does not start out pressed or highlighted
    // from an earlier pointer.
    m_pressed = false;
    m_hovered = false;
    RefreshTint(true);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) {
        m_pressed = true;
    }
    RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable, so a release ends the press even if the control was
    // switched off meanwhile.
    m_pressed = false;
    RefreshTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_hovered = true;
    RefreshTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_hovered = false;
    RefreshTint();
}

SelectionState Selectable::CurrentSelectionState() const {
    // Tests order the states: disabled beats pressed, and pressed beats hovered, so a held control
    // keeps its pressed colour when the pointer leaves. Only the m_interactable flag counts here,
    // not whether the component is enabled.
    if (!m_interactable) {
        return SelectionState::Disabled;
    }
    if (m_pressed) {
        return SelectionState::Pressed;
    }
    return m_hovered ? SelectionState::Highlighted : SelectionState::Normal;
}

void Selectable::RefreshTint(bool instant) {
    DoStateTransition(CurrentSelectionState(), instant);
}

void Selectable::DoStateTransition(SelectionState state, bool) {
    Graphic* graphic = m_targetGraphic.Get();
    if (!graphic || m_transition != SelectableTransition::ColorTint) {
        return;
    }
    graphic->SetTint(m_colors.ForState(state) * m_colors.colorMultiplier);
}

void Button::Press() {
    if (IsInteractable()) {
        m_onClick.Invoke();
    }
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field("m_isOn", &Toggle::m_isOn)
        .Field("m_graphic", &Toggle::m_graphic)
        .Field("m_onValueChanged", &Toggle::m_onValueChanged);
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    // Setting the present value raises no events, so a listener that sets the same value again
    // cannot cause a loop.
    if (m_isOn == on) {
        return;
    }
    // Stored before the events are raised, so listeners that read the toggle see the new value.
    m_isOn = on;
    if (Graphic* g = m_graphic.Get()) {
        g->SetEnabled(on);
    }
    if (notify) {
        m_onValueChanged.Invoke();
        valueChanged.Invoke(on);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) {
        SetIsOn(!m_isOn);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (Graphic* g = m_graphic.Get()) {
        // Applied directly because Set returns early when the value is unchanged, which would
        // leave the graphic out of step with an m_isOn that was loaded rather than set.
        g->SetEnabled(m_isOn);
    }
}

} // namespace engine
