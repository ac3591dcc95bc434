// ScrollRect: drag to scroll. Its content rectangle follows the pointer's drag (along the enabled
// axes) inside the viewport (its own rectangle unless one is set); with inertia the content keeps
// its release velocity, decaying by m_decelerationRate per second; Clamped keeps the content
// covering the viewport. onValueChanged is raised whenever the content moves. Unscaled time.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

enum class ScrollMovementType : int32_t { Unrestricted = 0, Clamped = 1 };
ENGINE_ENUM_NAMES(ScrollMovementType, {{0, "Unrestricted"}, {1, "Clamped"}})

class ScrollRect final : public Behaviour,
                         public IPointerDownHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
    ENGINE_COMPONENT(ScrollRect, Behaviour)
public:
    static void Reflect(TypeBuilder<ScrollRect>& t);

    Ref<RectTransform> m_content;
    /// The visible area; this object's rectangle when none is set.
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    ScrollMovementType m_movementType = ScrollMovementType::Clamped;
    bool m_inertia = true;
    /// Fraction of the velocity left after one second.
    float m_decelerationRate = 0.135f;
    Event m_onValueChanged;

    /// Canvas units per second.
    Vector2 Velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = Vector2{0.f}; }
    bool IsDragging() const { return m_dragging; }
    /// 0 at the left / bottom end of the scroll range, 1 at the right / top end.
    Vector2 NormalizedPosition();
    void SetNormalizedPosition(const Vector2& position);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void LateUpdate() override;

private:
    RectTransform* Viewport();
    float Scale();
    /// Moves the content to a position (canvas units), clamped when asked; true if it moved.
    bool SetContentPosition(Vector2 position);
    /// The offset (canvas units) that brings the content at position back inside the rules.
    Vector2 ClampOffset(const Vector2& position);

    Vector2 m_velocity{0.f};
    Vector2 m_pointerStart{0.f};
    Vector2 m_contentStart{0.f};
    Vector2 m_previousPosition{0.f};
    bool m_dragging = false;
};

} // namespace engine
