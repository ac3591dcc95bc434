// HelperFunctions: conversions between world, screen and canvas space, and screen rectangles of UI
// rectangles.
#include "helpers/HelperFunctions.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace helpers {

using engine::Vector2;
using engine::Vector3;

namespace {

/// The world point of the canvas's plane under a screen point (its canvas-local z dropped), with the
/// canvas's layout brought up to date first. Screen-space canvases lie in the screen's plane (camera
/// canvases are drawn as overlays too), so the screen point maps to the canvas by its transform alone.
Vector3 ScreenPointOnCanvas(engine::Canvas& canvas, const Vector2& screen) {
    canvas.GetRectTransform().ForceUpdateLayout();
    Vector3 local = canvas.GetTransform().InverseTransformPoint({screen.x, screen.y, 0.f});
    local.z = 0.f;
    return canvas.GetTransform().TransformPoint(local);
}

} // namespace

engine::Vector2 HelperFunctions::WorldToCanvasSpace(const Vector3& worldPosition, engine::Canvas& canvas) {
    Vector3 world{0.f};
    if (engine::Camera* camera = engine::Camera::Main()) {
        const Vector3 screen = camera->WorldToScreenPoint(worldPosition);
        world = ScreenPointOnCanvas(canvas, {screen.x, screen.y});
    } else {
        engine::Debug::LogError("failed to convert worldPosition to canvas space. worldPosition: " +
                                engine::ToString(worldPosition));
        canvas.GetRectTransform().ForceUpdateLayout();
        world = canvas.GetTransform().TransformPoint(Vector3{0.f});
    }
    return {world.x, world.y};
}

bool HelperFunctions::IsScreenPositionInRectangleBounds(const Vector2& screenPosition,
                                                        engine::RectTransform& rect) {
    return rect.ContainsScreenPoint(screenPosition);
}

engine::Rect HelperFunctions::GetRect(engine::RectTransform& rect) {
    rect.ForceUpdateLayout();
    const Vector2 size = rect.Size();
    const Vector3 scale = rect.GetTransform().LossyScale();
    const Vector3 position = rect.GetTransform().Position();
    const Vector2 pivot = rect.Pivot();
    const float width = size.x * scale.x;
    const float height = size.y * scale.y;
    const float x = position.x - width * pivot.x;
    const float y = (float(engine::Screen::Height()) - position.y) - height * (1.f - pivot.y);
    return {x, y, width, height};
}

engine::Vector3 HelperFunctions::TouchPosition(engine::Canvas& canvas, int touchID) {
    const engine::Touch touch = engine::Input::GetTouch(touchID);
    switch (canvas.GetRenderMode()) {
    case engine::RenderMode::ScreenSpaceOverlay:
        return {touch.position.x, touch.position.y, 0.f};
    case engine::RenderMode::ScreenSpaceCamera:
        return ScreenPointOnCanvas(canvas, touch.position);
    case engine::RenderMode::WorldSpace:
        break;
    }
    return Vector3{0.f};
}

engine::Transform* HelperFunctions::FindCanvasTransform() {
    engine::Engine* e = engine::Engine::Current();
    if (!e) {
        return nullptr;
    }
    engine::Scene& scene = e->ActiveScene();
    for (size_t i = 0; i < scene.RootCount(); ++i) {
        engine::GameObject* root = scene.GetRoot(i);
        if (root->GetComponent<engine::Canvas>()) {
            return &root->GetTransform();
        }
    }
    return nullptr;
}

} // namespace helpers
