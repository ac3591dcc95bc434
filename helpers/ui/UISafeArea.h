// UISafeArea: keeps its object's rectangle fitted to the device's safe area (the unobstructed part
// of the screen) by setting its anchors; the optional parent of the UI manager's elements.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

namespace engine {
class RectTransform;
}

namespace helpers {

class UISafeArea final : public engine::Behaviour {
    ENGINE_COMPONENT(UISafeArea, engine::Behaviour)
public:
    /// The device's safe area, screen pixels (origin bottom-left).
    static engine::Rect GetSafeArea();
    /// Applies the safe area when it differs from the one last applied.
    void Refresh();
    void ApplySafeArea(const engine::Rect& r);
    const engine::Rect& LastSafeArea() const { return m_lastSafeArea; }

    void Awake() override;
    void Update() override { Refresh(); }

private:
    engine::Ref<engine::RectTransform> m_transform;
    engine::Rect m_lastSafeArea{};
};

} // namespace helpers
