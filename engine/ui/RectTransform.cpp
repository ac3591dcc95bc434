// Rectangle layout: sizes from the anchors, positions from the pivot, written into the Transform.
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILookup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// The corners of a local rectangle in world space: bottom-left, top-left, top-right, bottom-right.
void WorldCorners(const Transform& t, const Rect& r, Vector3 corners[4]) {
    corners[0] = t.TransformPoint({r.XMin(), r.YMin(), 0.f});
    corners[1] = t.TransformPoint({r.XMin(), r.YMax(), 0.f});
    corners[2] = t.TransformPoint({r.XMax(), r.YMax(), 0.f});
    corners[3] = t.TransformPoint({r.XMax(), r.YMin(), 0.f});
}

} // namespace

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("m_anchorMin", &RectTransform::m_anchorMin)
        .Field("m_anchorMax", &RectTransform::m_anchorMax)
        .Field("m_anchoredPosition", &RectTransform::m_anchoredPosition)
        .Field("m_sizeDelta", &RectTransform::m_sizeDelta)
        .Field("m_pivot", &RectTransform::m_pivot);
}

void RectTransform::StretchToParent() {
    m_anchorMin = {0.f, 0.f};
    m_anchorMax = {1.f, 1.f};
    m_sizeDelta = {0.f, 0.f};
    m_anchoredPosition = {0.f, 0.f, m_anchoredPosition.z};
    m_pivot = {0.5f, 0.5f};
    ApplyLayout();
}

RectTransform* RectTransform::ParentRect() const {
    GameObject* parent = GetGameObject().Parent();
    return parent ? ui_detail::Find<RectTransform>(*parent) : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* canvas = ui_detail::Find<Canvas>(GetGameObject());
    if (!canvas || canvas->GetRenderMode() == RenderMode::WorldSpace) {
        return nullptr;
    }
    // A canvas nested inside another canvas's tree is laid out like any child rectangle.
    return ParentRect() ? nullptr : canvas;
}

Vector2 RectTransform::Size() const {
    if (const Canvas* canvas = RootCanvas()) {
        return canvas->CanvasSize();
    }
    const RectTransform* parent = ParentRect();
    if (!parent) {
        return m_sizeDelta;
    }
    const Vector2 parentSize = parent->Size();
    return parentSize * (m_anchorMax - m_anchorMin) + m_sizeDelta;
}

Rect RectTransform::GetRect() const {
    const Vector2 size = Size();
    return Rect{-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

void RectTransform::ApplyLayout() {
    Transform& t = GetTransform();
    if (Canvas* canvas = RootCanvas()) {
        const Vector2 size = canvas->CanvasSize();
        const float scale = canvas->ScaleFactor();
        const Vector3 position{m_pivot.x * size.x * scale, m_pivot.y * size.y * scale, 0.f};
        if (t.LocalPosition() != position) {
            t.SetLocalPosition(position);
        }
        const Vector3 scale3{scale, scale, scale};
        if (t.LocalScale() != scale3) {
            t.SetLocalScale(scale3);
        }
        return;
    }
    const RectTransform* parent = ParentRect();
    if (!parent) {
        return;
    }
    const Rect pr = parent->GetRect();
    const Vector2 reference =
        Vector2{pr.x, pr.y} + (m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot) * pr.Size();
    const Vector3 position{reference.x + m_anchoredPosition.x, reference.y + m_anchoredPosition.y,
                           m_anchoredPosition.z};
    if (t.LocalPosition() != position) {
        t.SetLocalPosition(position);
    }
}

void RectTransform::ForceUpdateLayout() {
    // Ancestors first: a child's position depends on its parent's size only, but its world pose on
    // every ancestor's pose.
    RectTransform* chain[64];
    int count = 0;
    for (RectTransform* r = this; r && count < 64; r = r->ParentRect()) {
        chain[count++] = r;
    }
    for (int i = count - 1; i >= 0; --i) {
        chain[i]->ApplyLayout();
    }
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) {
    ForceUpdateLayout();
    WorldCorners(GetTransform(), GetRect(), corners);
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPosition) {
    // The rectangle's edges as drawn on the screen: from the bottom-left corner, its bottom edge and
    // its left edge. Turned, scaled or tilted (any pose the overlay draws flat), the drawn shape is
    // the parallelogram they span, so the point is written in those two edges and both weights must
    // lie in [0, 1]. The box spanned by two opposite corners would shrink a turned rectangle to
    // nothing (a square at 45 degrees has both of those corners on one vertical line).
    Vector3 corners[4];
    GetWorldCorners(corners);
    const Vector2 origin{corners[0].x, corners[0].y};
    const Vector2 alongX = Vector2{corners[3].x, corners[3].y} - origin;
    const Vector2 alongY = Vector2{corners[1].x, corners[1].y} - origin;
    const Vector2 offset = screenPosition - origin;
    const float area = alongX.x * alongY.y - alongX.y * alongY.x;
    if (!(std::abs(area) > 0.f) || !std::isfinite(area)) {
        return false; // seen edge-on or of no size: it covers no point of the screen
    }
    const float u = (offset.x * alongY.y - offset.y * alongY.x) / area;
    const float v = (alongX.x * offset.y - alongX.y * offset.x) / area;
    // Inclusive on every edge, as a point-in-rectangle test of a UI rectangle is; the tolerance
    // (a millionth of the rectangle) keeps points on an edge inside despite the rounding of a turn.
    constexpr float kEdge = 1e-6f;
    return u >= -kEdge && u <= 1.f + kEdge && v >= -kEdge && v <= 1.f + kEdge;
}

Rect RectTransform::ScreenRect() {
    ForceUpdateLayout();
    return LaidOutScreenRect();
}

Rect RectTransform::LaidOutScreenRect() const {
    Vector3 c[4];
    WorldCorners(GetTransform(), GetRect(), c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
