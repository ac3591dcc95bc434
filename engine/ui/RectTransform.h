// RectTransform: the rectangle of a UI object, laid out inside its parent's rectangle by anchors
// (fractions of the parent), a pivot (fraction of its own size), an anchored position (the pivot's
// offset from the anchor reference point, in canvas units; z is the local depth) and a size delta
// (its size minus the anchors' span). It drives the object's Transform: the local position is the
// pivot relative to the parent's pivot, so for a screen-space canvas the world position is the
// pivot in screen pixels. Scale and rotation stay the Transform's own.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
    ENGINE_COMPONENT(RectTransform, Component)
public:
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector3 m_anchoredPosition{0.f};
    Vector2 m_sizeDelta{100.f, 100.f};
    Vector2 m_pivot{0.5f, 0.5f};

    Vector2 AnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(const Vector2& v) {
        m_anchorMin = v;
        ApplyLayout();
    }
    Vector2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(const Vector2& v) {
        m_anchorMax = v;
        ApplyLayout();
    }
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(const Vector2& v) {
        m_pivot = v;
        ApplyLayout();
    }
    Vector2 SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(const Vector2& v) {
        m_sizeDelta = v;
        ApplyLayout();
    }
    /// x and y of the anchored position.
    Vector2 AnchoredPosition() const { return {m_anchoredPosition.x, m_anchoredPosition.y}; }
    void SetAnchoredPosition(const Vector2& v) { SetAnchoredPosition3D({v.x, v.y, m_anchoredPosition.z}); }
    const Vector3& AnchoredPosition3D() const { return m_anchoredPosition; }
    void SetAnchoredPosition3D(const Vector3& v) {
        m_anchoredPosition = v;
        ApplyLayout();
    }
    /// Stretches the rectangle over the whole parent (anchors 0..1, size delta 0, centred).
    void StretchToParent();

    /// Own size in canvas units (the parent's size over the anchors' span, plus the size delta).
    Vector2 Size() const;
    /// The rectangle in local units, relative to the pivot: x = -pivot.x × width.
    Rect GetRect() const;
    /// The four corners in world space (screen pixels on a screen-space canvas): bottom-left,
    /// top-left, top-right, bottom-right. Lays out the ancestors first, so it is always current.
    void GetWorldCorners(Vector3 corners[4]);
    /// Whether the rectangle as drawn (turned, scaled or tilted) contains the screen point, edges
    /// included; one seen edge-on or of no size contains none. Lays out the ancestors first.
    bool ContainsScreenPoint(const Vector2& screenPosition);
    /// The axis-aligned bounds of the world corners (screen pixels, origin bottom-left).
    Rect ScreenRect();
    /// ScreenRect without laying out the ancestors first: for passes that have just laid out the
    /// whole canvas (drawing, raycasts).
    Rect LaidOutScreenRect() const;
    /// Brings the transforms of this object and its ancestors up to date with their rectangles.
    void ForceUpdateLayout();

    /// The rectangle of the parent object, or null (at a canvas root).
    RectTransform* ParentRect() const;
    /// The canvas this rectangle is the root of, or null.
    Canvas* RootCanvas() const;

    /// Writes the local position (and, at a canvas root, the whole pose) from the rectangle. The
    /// canvas calls it top-down every frame; setters call it for this object.
    void ApplyLayout();

    void Awake() override { ApplyLayout(); }
};

} // namespace engine
