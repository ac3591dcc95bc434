// ScrollRect: drag, inertia, clamping and normalised positions.
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

// Scrolls a content rectangle by drags, by leftover velocity and by normalised positions. All
// three routes end in SetContentPosition, which pins disabled axes, applies ClampOffset and raises
// the event. Drag handlers only record the start and place the content; LateUpdate measures the
// velocity while dragging and spends it after release. Rectangles are compared in screen pixels
// and positions kept in content units, with Scale converting between them.
void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("m_content", &ScrollRect::m_content)
        .Field("m_viewport", &ScrollRect::m_viewport)
        .Field("m_horizontal", &ScrollRect::m_horizontal)
        .Field("m_vertical", &ScrollRect::m_vertical)
        .Field("m_movementType", &ScrollRect::m_movementType)
        .Field("m_inertia", &ScrollRect::m_inertia)
        .Field("m_decelerationRate", &ScrollRect::m_decelerationRate)
        .Field("m_onValueChanged", &ScrollRect::m_onValueChanged);
}

RectTransform* ScrollRect::Viewport() {
    if (RectTransform* v = m_viewport.Get()) {
        return v;
    }
    return GetGameObject().GetComponent<RectTransform>();
}

float ScrollRect::Scale() {
    RectTransform* content = m_content.Get();
    if (!content) {
        return 1.f;
    }
    // Bring the ancestors' poses up to date first, since the scale below is read from the parent's
    // transform.
    content->ForceUpdateLayout();
    // Screen pixels per content unit: the pointer moves in pixels, the content in its parent's units.
    const Transform* parent = content->GetTransform().Parent();
    const float s = parent ? parent->LossyScale().x : 1.f;
    // Callers divide by this value, so a zero or negative scale falls back to 1. At a scale of 2,
    // a drag of 30 pixels moves the content 15 units.
    return s > 0.f ? s : 1.f;
}

Vector2 ScrollRect::ClampOffset(const Vector2& position) {
    RectTransform* content = m_content.Get();
    RectTransform* viewport = Viewport();
    if (!content || !viewport || m_movementType != ScrollMovementType::Clamped) {
        return Vector2{0.f};
    }
    const Vector2 current = content->AnchoredPosition();
    const float scale = Scale();
    // The candidate position is tested without moving the content: its present screen rectangle is
    // shifted by the difference in pixels.
    Rect c = content->ScreenRect();
    c.x += (position.x - current.x) * scale;
    c.y += (position.y - current.y) * scale;
    const Rect v = viewport->ScreenRect();
    Vector2 offset{0.f};
    // Larger than the view: its edges may not come inside the view's. Smaller: it keeps to the
    // view's left and top edges.
    if (c.width >= v.width) {
        // With a view from 0 to 100 and content shifted to 30 to 230, the left edge has come
        // inside, so the offset is -30 pixels. At most one edge can be inside, because the content
        // is at least as wide as the view.
        if (c.XMin() > v.XMin()) {
            offset.x = v.XMin() - c.XMin();
        } else if (c.XMax() < v.XMax()) {
            offset.x = v.XMax() - c.XMax();
        }
    } else {
        offset.x = v.XMin() - c.XMin();
    }
    if (c.height >= v.height) {
        if (c.YMax() < v.YMax()) {
            offset.y = v.YMax() - c.YMax();
        } else if (c.YMin() > v.YMin()) {
            offset.y = v.YMin() - c.YMin();
        }
    } else {
        offset.y = v.YMax() - c.YMax();
    }
    return offset / scale;
}

bool ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* content = m_content.Get();
    if (!content) {
        return false;
    }
    const Vector2 current = content->AnchoredPosition();
    // A disabled axis keeps its current coordinate, whatever the caller asked for.
    if (!m_horizontal) {
        position.x = current.x;
    }
    if (!m_vertical) {
        position.y = current.y;
    }
    position = position + ClampOffset(position);
    // A move wholly undone by the clamp ends here, so listeners are not told of a change that did
    // not happen.
    if (position == current) {
        return false;
    }
    content->SetAnchoredPosition(position);
    m_onValueChanged.Invoke();
    return true;
}

void ScrollRect::OnPointerDown(PointerEventData&) {
    StopMovement();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    RectTransform* content = m_content.Get();
    if (!content || !IsActiveAndEnabled()) {
        return;
    }
    m_dragging = true;
    m_velocity = Vector2{0.f};
    // From the press, so the content stays under the finger once the drag threshold is passed.
    m_pointerStart = eventData.pressPosition;
    m_contentStart = content->AnchoredPosition();
    m_previousPosition = m_contentStart;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!m_dragging) {
        return;
    }
    // Measured from the start of the drag rather than added up per event, so a pointer dragged
    // past the clamp must come back the same distance before the content moves again.
    const Vector2 moved = (eventData.position - m_pointerStart) / Scale();
    SetContentPosition(m_contentStart + moved);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is kept: LateUpdate carries the fling on from here.
    m_dragging = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* content = m_content.Get();
    const float dt = Time::UnscaledDeltaTime();
    // Without elapsed time there is no velocity to measure, and the division by dt below would
    // fail.
    if (!content || dt <= 0.f) {
        return;
    }
    const Vector2 position = content->AnchoredPosition();
    if (m_dragging) {
        if (m_inertia) {
            // Smoothed so that one jittery frame does not decide the fling.
            const Vector2 frameVelocity = (position - m_previousPosition) / dt;
            // The blend weight is ten times dt, at most 1: a frame of 0.02 s takes in a fifth of
            // the new velocity, one of 0.1 s or longer replaces the old value.
            m_velocity = m_velocity + (frameVelocity - m_velocity) * std::min(1.f, dt * 10.f);
        }
    } else if (m_inertia && (std::abs(m_velocity.x) > 1.f || std::abs(m_velocity.y) > 1.f)) {
        // Raising the rate to the power dt makes the decay independent of the frame rate: two
        // steps of 0.5 s leave the same fraction as one step of 1 s.
        m_velocity = m_velocity * std::pow(m_decelerationRate, dt);
        const Vector2 target = position + m_velocity * dt;
        SetContentPosition(target);
        // Read back what was really applied; an axis pinned because it is disabled also falls
        // short of the target and loses its velocity.
        const Vector2 now = content->AnchoredPosition();
        // Stopped by the clamp on an axis: that axis's velocity is spent.
        if (std::abs(now.x - target.x) > 1e-3f) {
            m_velocity.x = 0.f;
        }
        if (std::abs(now.y - target.y) > 1e-3f) {
            m_velocity.y = 0.f;
        }
    } else {
        m_velocity = Vector2{0.f};
    }
    m_previousPosition = content->AnchoredPosition();
}

Vector2 ScrollRect::NormalizedPosition() {
    RectTransform* content = m_content.Get();
    RectTransform* viewport = Viewport();
    if (!content || !viewport) {
        return Vector2{0.f};
    }
    const Rect c = content->ScreenRect();
    const Rect v = viewport->ScreenRect();
    const float rangeX = c.width - v.width;
    const float rangeY = c.height - v.height;
    // The share of the hidden length lying before the view's edge. Content from -50 to 250 in a
    // view from 0 to 100 has a range of 200 and gives 0.25. An axis with nothing to scroll reports
    // 0.
    return {rangeX > 0.f ? (v.XMin() - c.XMin()) / rangeX : 0.f,
            rangeY > 0.f ? (v.YMin() - c.YMin()) / rangeY : 0.f};
}

void ScrollRect::SetNormalizedPosition(const Vector2& position) {
    RectTransform* content = m_content.Get();
    RectTransform* viewport = Viewport();
    if (!content || !viewport) {
        return;
    }
    const Rect c = content->ScreenRect();
    const Rect v = viewport->ScreenRect();
    const float scale = Scale();
    const Vector2 now = NormalizedPosition();
    // The content moves against the position, hence the minus sign: going from 0.25 to 0.75 over a
    // range of 200 pixels at scale 2 shifts it by -50 units. An axis without range gets no shift.
    const Vector2 shift{-(position.x - now.x) * std::max(0.f, c.width - v.width) / scale,
                        -(position.y - now.y) * std::max(0.f, c.height - v.height) / scale};
    SetContentPosition(content->AnchoredPosition() + shift);
}

} // namespace engine
