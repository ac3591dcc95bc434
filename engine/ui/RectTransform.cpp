// Rectangle layout: sizes from the anchors, positions from the pivot, written into the Transform.
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILookup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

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

namespace ui_detail {

namespace {
uint64_t s_structureEpoch = 1;
uint64_t s_changeEpoch = 1;
} // namespace

uint64_t StructureEpoch() {
    return s_structureEpoch;
}

void NoteStructureChanged() {
    ++s_structureEpoch;
    ++s_changeEpoch;
}

uint64_t ChangeEpoch() {
    return s_changeEpoch;
}

} // namespace ui_detail

RectTransform::RectTransform() {
    ui_detail::NoteStructureChanged();
}

RectTransform::~RectTransform() {
    ui_detail::NoteStructureChanged();
}

void RectTransform::StretchToParent() {
    m_anchorMin = {0.f, 0.f};
    m_anchorMax = {1.f, 1.f};
    m_sizeDelta = {0.f, 0.f};
    m_anchoredPosition = {0.f, 0.f, m_anchoredPosition.z};
    m_pivot = {0.5f, 0.5f};
    Changed();
}

bool RectTransform::RefreshLinks() const {
    const GameObject& self = GetGameObject();
    const GameObject* parent = self.Parent();
    if (m_linkEpoch == ui_detail::StructureEpoch() && m_linkedParent == parent) {
        return false;
    }
    RectTransform* parentRect = parent ? ui_detail::Find<RectTransform>(*parent) : nullptr;
    Canvas* canvas = ui_detail::Find<Canvas>(self);
    // A canvas nested inside another canvas's tree is laid out like any child rectangle.
    Canvas* rootCanvas =
        canvas && canvas->GetRenderMode() != RenderMode::WorldSpace && !parentRect ? canvas : nullptr;
    const bool changed = parentRect != m_parentRect || rootCanvas != m_rootCanvas;
    m_parentRect = parentRect;
    m_rootCanvas = rootCanvas;
    m_graphic = ui_detail::Find<Graphic>(self);
    m_mask = ui_detail::Find<Mask>(self);
    m_linkedParent = parent;
    m_linkEpoch = ui_detail::StructureEpoch();
    if (changed) {
        // Laid out under another parent or canvas: this rectangle and its descendants move.
        const_cast<RectTransform*>(this)->SetLayoutDirty();
    }
    return changed;
}

RectTransform* RectTransform::ParentRect() const {
    RefreshLinks();
    return m_parentRect;
}

Canvas* RectTransform::RootCanvas() const {
    RefreshLinks();
    return m_rootCanvas;
}

Graphic* RectTransform::LaidOutGraphic() const {
    RefreshLinks();
    return m_graphic;
}

Mask* RectTransform::LaidOutMask() const {
    RefreshLinks();
    return m_mask;
}

RectTransform::Inputs RectTransform::CurrentInputs() const {
    Inputs in{m_anchorMin, m_anchorMax, m_pivot, m_sizeDelta, m_anchoredPosition};
    if (m_rootCanvas) {
        in.canvasSize = m_rootCanvas->CanvasSize();
        in.canvasScale = m_rootCanvas->ScaleFactor();
    }
    return in;
}

void RectTransform::SetLayoutDirty() {
    if (m_layoutDirty) {
        return; // a dirty rectangle's descendants are dirty already: none is laid out before it
    }
    m_layoutDirty = true;
    m_screenRectValid = false;
    ++ui_detail::s_changeEpoch;
    const GameObject& self = GetGameObject();
    for (size_t i = 0; i < self.ChildCount(); ++i) {
        if (auto* child = ui_detail::Find<RectTransform>(*self.ChildAt(i))) {
            child->SetLayoutDirty();
        }
    }
}

void RectTransform::Changed() {
    ++ui_detail::s_changeEpoch;
    SetLayoutDirty();
    Layout();
}

void RectTransform::EnsureLaidOut() const {
    RefreshLinks();
    if (m_layoutDirty) {
        const_cast<RectTransform*>(this)->Layout();
    }
}

void RectTransform::Revalidate() {
    RefreshLinks();
    if (CurrentInputs() != m_laidOutInputs) {
        SetLayoutDirty();
    }
    if (m_layoutDirty) {
        Layout();
    }
}

void RectTransform::Layout() {
    RefreshLinks();
    m_laidOutInputs = CurrentInputs();
    m_layoutDirty = false;
    m_screenRectValid = false;
    Transform& t = GetTransform();
    if (m_rootCanvas) {
        m_size = m_laidOutInputs.canvasSize;
        const float scale = m_laidOutInputs.canvasScale;
        const Vector3 position{m_pivot.x * m_size.x * scale, m_pivot.y * m_size.y * scale, 0.f};
        if (t.LocalPosition() != position) {
            t.SetLocalPosition(position);
        }
        const Vector3 scale3{scale, scale, scale};
        if (t.LocalScale() != scale3) {
            t.SetLocalScale(scale3);
        }
        return;
    }
    const RectTransform* parent = m_parentRect;
    if (!parent) {
        m_size = m_sizeDelta;
        return;
    }
    parent->EnsureLaidOut();
    const Rect pr = parent->GetRect();
    m_size = pr.Size() * (m_anchorMax - m_anchorMin) + m_sizeDelta;
    const Vector2 reference =
        Vector2{pr.x, pr.y} + (m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot) * pr.Size();
    const Vector3 position{reference.x + m_anchoredPosition.x, reference.y + m_anchoredPosition.y,
                           m_anchoredPosition.z};
    if (t.LocalPosition() != position) {
        t.SetLocalPosition(position);
    }
}

Vector2 RectTransform::Size() const {
    EnsureLaidOut();
    return m_size;
}

Rect RectTransform::GetRect() const {
    const Vector2 size = Size();
    return Rect{-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

void RectTransform::ApplyLayout() {
    // Ancestors first: they may hold fields written directly too.
    if (RectTransform* parent = ParentRect()) {
        parent->EnsureLaidOut();
    }
    Revalidate();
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
        chain[i]->Revalidate();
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
    const uint64_t version = GetTransform().Version();
    if (m_screenRectValid && m_screenRectVersion == version && !m_layoutDirty) {
        return m_screenRect;
    }
    Vector3 c[4];
    WorldCorners(GetTransform(), GetRect(), c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    m_screenRect = Rect{minX, minY, maxX - minX, maxY - minY};
    // GetRect may have laid this rectangle out, which moves the transform: read the version after.
    m_screenRectVersion = GetTransform().Version();
    m_screenRectValid = true;
    return m_screenRect;
}

} // namespace engine
