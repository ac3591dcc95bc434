// Selectable: the base of pointer-driven controls (Button, Toggle). It tracks hover and press and
// tints its target graphic by state: normal, highlighted (pointer over it), pressed, disabled
// (not interactable). A control that is not interactable ignores clicks but still catches the
// pointer, so nothing below it reacts either. Every change of state goes through the virtual
// DoStateTransition, which a subclass may take over (a button tinting many images with a fade).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

enum class SelectableTransition : int32_t { None = 0, ColorTint = 1 };
ENGINE_ENUM_NAMES(SelectableTransition, {{0, "None"}, {1, "ColorTint"}})

/// The visual state of a control. Selected (keyboard or pad focus) is never entered by the pointer.
enum class SelectionState : int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
ENGINE_ENUM_NAMES(SelectionState,
                  {{0, "Normal"}, {1, "Highlighted"}, {2, "Pressed"}, {3, "Selected"}, {4, "Disabled"}})

struct ColorBlock {
    ENGINE_STRUCT(ColorBlock)
    static void Reflect(TypeBuilder<ColorBlock>& t);

    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.f};
    float colorMultiplier = 1.f;
    /// Seconds a fading transition takes (the built-in tint applies at once).
    float fadeDuration = 0.1f;

    /// The colour of a state (not multiplied).
    const Color& ForState(SelectionState state) const;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    ENGINE_COMPONENT(Selectable, Behaviour)
public:
    static void Reflect(TypeBuilder<Selectable>& t);

    bool m_interactable = true;
    SelectableTransition m_transition = SelectableTransition::ColorTint;
    /// The graphic the tint applies to; the object's own graphic when none is set.
    Ref<Graphic> m_targetGraphic;
    ColorBlock m_colors;

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    /// Interactable, active and enabled.
    bool IsInteractable() const;
    bool IsPressed() const { return m_pressed; }
    bool IsHighlighted() const { return m_hovered; }
    Graphic* TargetGraphic() const { return m_targetGraphic.Get(); }
    const ColorBlock& Colors() const { return m_colors; }
    /// Disabled when not interactable, else pressed, highlighted or normal.
    SelectionState CurrentSelectionState() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Shows a state: the base tints the target graphic with the state's colour at once. instant is
    /// true where no fade should be seen (enabling, disabling, a change of interactable).
    virtual void DoStateTransition(SelectionState state, bool instant);
    /// DoStateTransition of the current state.
    void RefreshTint(bool instant = false);

private:
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace engine
