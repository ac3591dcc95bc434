// UIElement: the base of everything the UI manager creates and orders (the HUD, windows, message
// boxes, the dimming background). It carries the manager's bookkeeping for one element and the
// three operations through which the manager builds, enables and closes it. UIEmptyElement adds
// nothing (the dimming background is one).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/ui/UILifeTime.h"
#include "helpers/ui/UIWindowAnimator.h"

#include <string>

namespace helpers {

class UIElement : public engine::Behaviour {
    ENGINE_COMPONENT(UIElement, engine::Behaviour)
public:
    ~UIElement() override = 0;

    UILifeTime LifeTime() const { return m_lifeTime; }
    void SetLifeTime(UILifeTime lifeTime) { m_lifeTime = lifeTime; }
    /// Set by the manager when the element is on its way to destruction.
    bool Removed() const { return m_removed; }
    void SetRemoved(bool removed) { m_removed = removed; }
    /// The element is modal: the elements below it were made non-interactable when it was shown.
    bool HasDisabledOthers() const { return m_hasDisabledOthers; }
    void SetHasDisabledOthers(bool on) { m_hasDisabledOthers = on; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    bool Interactable() const { return m_interactable; }
    bool IsClosing() const { return m_isClosing; }
    /// The child index the element had when the manager last reordered the elements.
    int PrevIndex() const { return m_prevIndex; }
    void SetPrevIndex(int index) { m_prevIndex = index; }

    /// Interactable, not removed, not modal; renames the object to name; sets layer and lifetime.
    virtual void Construct(const std::string& name, UILifeTime lifeTime, int layer);
    /// Sets the interactable flag of every button on the object and its descendants (inactive ones
    /// included), then Interactable.
    virtual void SetInteractable(bool interactable);
    /// DestroySelf destroys the object, DisableSelf deactivates it; None and Loop do nothing.
    virtual void StartClose(FinalAction finalAction);

protected:
    bool m_interactable = false;
    bool m_isClosing = false;

private:
    UILifeTime m_lifeTime = UILifeTime::Permanent;
    bool m_removed = false;
    bool m_hasDisabledOthers = false;
    int32_t m_layer = 0;
    int32_t m_prevIndex = 0;
};

inline UIElement::~UIElement() = default;

class UIEmptyElement final : public UIElement {
    ENGINE_COMPONENT(UIEmptyElement, UIElement)
};

} // namespace helpers
