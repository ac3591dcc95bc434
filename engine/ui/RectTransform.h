// RectTransform: the rectangle of a UI object, laid out inside its parent's rectangle by anchors
// (fractions of the parent), a pivot (fraction of its own size), an anchored position (the pivot's
// offset from the anchor reference point, in canvas units; z is the local depth) and a size delta
// (its size minus the anchors' span). It drives the object's Transform: the local position is the
// pivot relative to the parent's pivot, so for a screen-space canvas the world position is the
// pivot in screen pixels. Scale and rotation stay the Transform's own.
//
// The layout is cached: each rectangle keeps its size, its rectangle and its screen rectangle, and
// recomputes them only when marked dirty. The setters mark this rectangle and its descendants dirty
// and lay this one out at once; a canvas's scale or screen size, a new parent or a rectangle, canvas,
// graphic or mask created or destroyed mark what they affect. Fields written directly (content
// loading, tools) take effect at the next layout pass of the canvas, or at once with ApplyLayout.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Mask;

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
        Changed();
    }
    Vector2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(const Vector2& v) {
        m_anchorMax = v;
        Changed();
    }
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(const Vector2& v) {
        m_pivot = v;
        Changed();
    }
    Vector2 SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(const Vector2& v) {
        m_sizeDelta = v;
        Changed();
    }
    /// x and y of the anchored position.
    Vector2 AnchoredPosition() const { return {m_anchoredPosition.x, m_anchoredPosition.y}; }
    void SetAnchoredPosition(const Vector2& v) { SetAnchoredPosition3D({v.x, v.y, m_anchoredPosition.z}); }
    const Vector3& AnchoredPosition3D() const { return m_anchoredPosition; }
    void SetAnchoredPosition3D(const Vector3& v) {
        m_anchoredPosition = v;
        Changed();
    }
    /// Stretches the rectangle over the whole parent (anchors 0..1, size delta 0, centred).
    void StretchToParent();

    /// Own size in canvas units (the parent's size over the anchors' span, plus the size delta).
    /// Read from the cached layout, recomputed first if it is dirty.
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
    /// whole canvas (drawing, raycasts). Cached while the transform's pose and the layout stay.
    Rect LaidOutScreenRect() const;
    /// Brings the transforms of this object and its ancestors up to date with their rectangles.
    void ForceUpdateLayout();

    /// The rectangle of the parent object, or null (at a canvas root).
    RectTransform* ParentRect() const;
    /// The canvas this rectangle is the root of, or null.
    Canvas* RootCanvas() const;

    /// Writes the local position (and, at a canvas root, the whole pose) from the rectangle, taking
    /// in fields written directly. The canvas's layout pass does it for what changed.
    void ApplyLayout();
    /// Marks this rectangle and its descendants for layout.
    void SetLayoutDirty();
    /// Whether the cached layout waits for a recompute.
    bool IsLayoutDirty() const { return m_layoutDirty; }

    /// The object's graphic and mask, as cached for the drawing and raycast passes (or null).
    Graphic* LaidOutGraphic() const;
    Mask* LaidOutMask() const;

    RectTransform();
    ~RectTransform() override;
    void Awake() override { ApplyLayout(); }

private:
    friend class Canvas;
    friend struct CanvasLayoutPass;

    /// What the layout is computed from: the serialised fields, and at a canvas root the canvas.
    struct Inputs {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta;
        Vector3 anchoredPosition;
        Vector2 canvasSize{0.f};
        float canvasScale = 0.f;
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs() const;
    /// A setter's change: marks this and its descendants dirty, then lays this one out.
    void Changed();
    /// Refreshes the cached lookups when the structure changed; true (and dirty) if they changed.
    bool RefreshLinks() const;
    /// Lays out this rectangle (its ancestors first) if it is dirty.
    void EnsureLaidOut() const;
    /// Dirty if the fields, the links or the canvas changed since the last layout; then lays out.
    void Revalidate();
    void Layout();

    mutable RectTransform* m_parentRect = nullptr;
    mutable Canvas* m_rootCanvas = nullptr;
    mutable Graphic* m_graphic = nullptr;
    mutable Mask* m_mask = nullptr;
    mutable const GameObject* m_linkedParent = nullptr;
    mutable uint64_t m_linkEpoch = 0;

    bool m_layoutDirty = true;
    Inputs m_laidOutInputs{};
    Vector2 m_size{0.f};
    mutable Rect m_screenRect{};
    mutable uint64_t m_screenRectVersion = 0;
    mutable bool m_screenRectValid = false;
};

} // namespace engine
