// Canvas: the root of a UI tree. A screen-space canvas (overlay, or camera: both drawn over the 3D
// scene in screen pixels) covers the screen; its scaler sizes it from a reference resolution, so a
// layout designed for 1080 × 1920 fits any window. The screen match mode makes the scale factor
// from the width and height ratios: blended (geometrically) by m_matchWidthOrHeight, the smaller
// ratio (Expand: the whole reference rectangle is always inside the canvas, which grows along the
// window's longer side) or the larger one (Shrink). A world-space canvas keeps its own rectangle
// and pose and is laid out and raycast like the others but not drawn. The UI renderer draws the active
// screen-space canvases by m_sortingOrder, children in child order (later on top).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TypeBuilder.h"

#include <vector>

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
ENGINE_ENUM_NAMES(RenderMode, {{0, "ScreenSpaceOverlay"}, {1, "ScreenSpaceCamera"}, {2, "WorldSpace"}})

enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
ENGINE_ENUM_NAMES(ScaleMode, {{0, "ConstantPixelSize"}, {1, "ScaleWithScreenSize"}})

enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
ENGINE_ENUM_NAMES(ScreenMatchMode, {{0, "MatchWidthOrHeight"}, {1, "Expand"}, {2, "Shrink"}})

class Canvas final : public Behaviour {
    ENGINE_COMPONENT(Canvas, Behaviour)
public:
    static void Reflect(TypeBuilder<Canvas>& t);

    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    /// The camera of a screen-space camera canvas; none: drawn as an overlay.
    Ref<Camera> m_worldCamera;
    int32_t m_sortingOrder = 0;
    ScaleMode m_scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_referenceResolution{1080.f, 1920.f};
    /// Used by ScaleWithScreenSize.
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// With MatchWidthOrHeight: 0 scales by the width ratio, 1 by the height ratio, in between blended.
    float m_matchWidthOrHeight = 0.5f;
    /// Used by ConstantPixelSize.
    float m_scaleFactor = 1.f;

    RenderMode GetRenderMode() const { return m_renderMode; }
    bool IsScreenSpace() const { return m_renderMode != RenderMode::WorldSpace; }
    /// Screen pixels per canvas unit for a screen-space canvas (1 for world space).
    float ScaleFactor() const;
    /// The canvas rectangle's size in canvas units (the screen divided by the scale factor).
    Vector2 CanvasSize() const;
    RectTransform& GetRectTransform();

    /// Lays out the tree top-down where it changed (the renderer and the event system call it
    /// before use). A canvas laid out earlier in the frame is walked again only when a rectangle's
    /// setter, a structure change, the screen size or the scaler changed since.
    void UpdateLayout();

    /// Active and enabled canvases, in the order they became active.
    static const std::vector<Canvas*>& ActiveCanvases();
    /// The active screen-space canvases sorted by m_sortingOrder (stable), bottom first.
    static void SortedScreenCanvases(std::vector<Canvas*>& out);

    Canvas();
    ~Canvas() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RectTransform* m_rect = nullptr;
    uint64_t m_rectEpoch = 0;
    RenderMode m_laidOutRenderMode = RenderMode::ScreenSpaceOverlay;
    int64_t m_laidOutFrame = -1;
    uint64_t m_laidOutChangeEpoch = 0;
    Vector2 m_laidOutSize{0.f};
    float m_laidOutScale = 0.f;
};

} // namespace engine
