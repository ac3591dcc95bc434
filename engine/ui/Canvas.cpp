// Canvas: the scaler, the registry of active canvases and the top-down layout pass.
#include "engine/ui/Canvas.h"
#include "engine/ui/UILookup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Keeps the list of enabled canvases and turns each one's settings and the screen size into the
// scale and size its tree is laid out from. OnEnable and OnDisable write the list, and
// SortedScreenCanvases filters it into drawing order. UpdateLayout refreshes the cached rectangle,
// reports a changed render mode, then walks the tree unless the stored frame, change epoch, size
// and scale all still match. The structure epoch, shared with other UI code, tells when a cached
// rectangle pointer must be looked up again.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

} // namespace

/// Top-down: each rectangle compares what it was laid out from with its fields now, and lays itself
/// out only if they differ or it was marked dirty.
struct CanvasLayoutPass {
    // The parent is revalidated before its children are visited, so a child placed relative to it
    // reads this pass's result. Objects without a rectangle are passed through, and inactive ones
    // are walked too.
    static void Run(GameObject& object) {
        if (auto* rt = ui_detail::Find<RectTransform>(object)) {
            rt->Revalidate();
        }
        for (size_t i = 0; i < object.ChildCount(); ++i) {
            Run(*object.ChildAt(i));
        }
    }
};

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("m_renderMode", &Canvas::m_renderMode)
        .Field("m_worldCamera", &Canvas::m_worldCamera)
        .Field("m_sortingOrder", &Canvas::m_sortingOrder)
        .Field("m_scaleMode", &Canvas::m_scaleMode)
        .Field("m_referenceResolution", &Canvas::m_referenceResolution)
        .Field("m_screenMatchMode", &Canvas::m_screenMatchMode)
        .Field("m_matchWidthOrHeight", &Canvas::m_matchWidthOrHeight)
        .Field("m_scaleFactor", &Canvas::m_scaleFactor);
}

float Canvas::ScaleFactor() const {
    if (!IsScreenSpace()) {
        return 1.f;
    }
    if (m_scaleMode == ScaleMode::ConstantPixelSize) {
        return m_scaleFactor > 0.f ? m_scaleFactor : 1.f;
    }
    // A side of zero would make its ratio 0 and the log2 below minus infinity, so each side counts
    // as at least one pixel.
    const float width = float(std::max(1, Screen::Width()));
    const float height = float(std::max(1, Screen::Height()));
    const float refW = m_referenceResolution.x > 0.f ? m_referenceResolution.x : 1080.f;
    const float refH = m_referenceResolution.y > 0.f ? m_referenceResolution.y : 1920.f;
    const float ratioW = width / refW;
    const float ratioH = height / refH;
    switch (m_screenMatchMode) {
    case ScreenMatchMode::Expand:
        // For a 2160 × 1920 screen and a 1080 × 1920 reference the ratios are 2 and 1. Expand
        // takes 1, giving a canvas of 2160 × 1920 units; Shrink takes 2, giving 1080 × 960.
        return std::min(ratioW, ratioH);
    case ScreenMatchMode::Shrink:
        return std::max(ratioW, ratioH);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    const float match = std::clamp(m_matchWidthOrHeight, 0.f, 1.f);
    // Blending the logarithms makes a doubled width and a halved height cancel out at match 0.5:
    // ratios 2 and 0.5 give logs 1 and -1, and so a scale of 1, where a plain average would give
    // 1.25.
    const float logW = std::log2(ratioW);
    const float logH = std::log2(ratioH);
    return std::exp2(logW + (logH - logW) * match);
}

Vector2 Canvas::CanvasSize() const {
    if (!IsScreenSpace()) {
        const auto* rt = ui_detail::Find<RectTransform>(GetGameObject());
        return rt ? rt->m_sizeDelta : Vector2{0.f};
    }
    const float scale = ScaleFactor();
    return {float(Screen::Width()) / scale, float(Screen::Height()) / scale};
}

RectTransform& Canvas::GetRectTransform() {
    // A moved epoch may mean the rectangle was replaced or destroyed, so the raw pointer is looked
    // up again before it is dereferenced.
    if (!m_rect || m_rectEpoch != ui_detail::StructureEpoch()) {
        // Adding a rectangle changes the structure: the epoch is read after.
        m_rect = &ui_detail::FindOrAdd<RectTransform>(GetGameObject());
        m_rectEpoch = ui_detail::StructureEpoch();
    }
    return *m_rect;
}

void Canvas::UpdateLayout() {
    GetRectTransform();
    if (m_renderMode != m_laidOutRenderMode) {
        // Whether this canvas is a layout root follows its render mode.
        m_laidOutRenderMode = m_renderMode;
        ui_detail::NoteStructureChanged();
    }
    const int64_t frame = Time::FrameCount();
    const Vector2 size = CanvasSize();
    const float scale = ScaleFactor();
    // The first call in a frame walks regardless, which picks up rectangle fields written directly
    // instead of through a setter.
    if (frame == m_laidOutFrame && ui_detail::ChangeEpoch() == m_laidOutChangeEpoch &&
        size == m_laidOutSize && scale == m_laidOutScale) {
        return;
    }
    CanvasLayoutPass::Run(GetGameObject());
    m_laidOutFrame = frame;
    // Read after the walk, so that changes noted during it do not cause another one.
    m_laidOutChangeEpoch = ui_detail::ChangeEpoch();
    m_laidOutSize = size;
    m_laidOutScale = scale;
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
    return Registry();
}

void Canvas::SortedScreenCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry()) {
        // A canvas inside another canvas's tree is drawn as part of that tree.
        if (c->IsScreenSpace() && !c->GetRectTransform().ParentRect()) {
            out.push_back(c);
        }
    }
    // Insertion sort: stable, allocation-free, and there are only a few canvases.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        // The strict comparison keeps ties in the order the canvases were enabled: orders 0, 1, 0
        // become 0, 0, 1 with the first 0 still in front.
        for (; j > 0 && out[j - 1]->m_sortingOrder > c->m_sortingOrder; --j) {
            out[j] = out[j - 1];
        }
        out[j] = c;
    }
}

Canvas::Canvas() {
    ui_detail::NoteStructureChanged();
}

Canvas::~Canvas() {
    ui_detail::NoteStructureChanged();
}

void Canvas::Awake() {
    GetRectTransform();
}

void Canvas::OnEnable() {
    Registry().push_back(this);
    UIRenderer::AttachToRenderer();
}

void Canvas::OnDisable() {
    auto& r = Registry();
    // Keeps the relative order of the remaining canvases, which decides ties in sorting order.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

} // namespace engine
