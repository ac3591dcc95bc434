// UISafeArea: anchors from the safe area, as fractions of the screen.
#include "helpers/ui/UISafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

namespace helpers {

// Maps the safe area from screen pixels to anchor fractions. Awake applies it at once, creating
// the RectTransform if the object has none, and Update then compares areas through Refresh and
// lays out again only after a change.
engine::Rect UISafeArea::GetSafeArea() {
    return engine::Screen::SafeArea();
}

void UISafeArea::Awake() {
    m_transform = GetGameObject().GetComponent<engine::RectTransform>();
    if (!m_transform) {
        m_transform = GetGameObject().AddComponent<engine::RectTransform>();
    }
    Refresh();
}

void UISafeArea::Refresh() {
    const engine::Rect r = GetSafeArea();
    if (r != m_lastSafeArea) {
        ApplySafeArea(r);
    }
}

void UISafeArea::ApplySafeArea(const engine::Rect& r) {
    m_lastSafeArea = r;
    engine::RectTransform* rt = m_transform.Get();
    const float width = float(engine::Screen::Width());
    const float height = float(engine::Screen::Height());
    if (!rt || width <= 0.f || height <= 0.f) {
        return;
    }
    // On a 1000 by 2000 screen, a safe area at (0, 100) sized 1000 by 1800 gives anchors (0, 0.05)
    // and (1, 0.95).
    rt->m_anchorMin = {r.x / width, r.y / height};
    rt->m_anchorMax = {(r.x + r.width) / width, (r.y + r.height) / height};
    rt->ApplyLayout();
}

} // namespace helpers
