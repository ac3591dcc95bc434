// The UI overlay: canvases drawn in sorting order, each tree in child order, masks as clip rects.
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UILookup.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine {

namespace {
RenderSystem* s_attachedTo = nullptr;
}

UIRenderer& UIRenderer::Instance() {
    static UIRenderer renderer;
    return renderer;
}

void UIRenderer::AttachToRenderer() {
    RenderSystem* current = Engine::RunningSystem<RenderSystem>();
    if (current && current != s_attachedTo) {
        current->SetOverlayRenderer(&Instance());
    }
    s_attachedTo = current;
}

void UIRenderer::BuildOverlay(OverlayDrawList& list, int, int) {
    // Layout uses Screen's size, which the platform keeps equal to what is drawn into.
    static std::vector<Canvas*> canvases;
    Canvas::SortedScreenCanvases(canvases);
    for (Canvas* canvas : canvases) {
        canvas->UpdateLayout();
        DrawTree(canvas->GetGameObject(), list, canvas->ScaleFactor());
    }
}

void UIRenderer::DrawTree(GameObject& object, OverlayDrawList& list, float scale) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    // The rectangle caches its object's graphic and mask.
    auto* rt = ui_detail::Find<RectTransform>(object);
    Graphic* graphic = rt ? rt->LaidOutGraphic() : nullptr;
    Mask* mask = rt ? rt->LaidOutMask() : nullptr;
    const bool masking = mask && mask->IsActiveAndEnabled() && rt;
    if (graphic && rt && graphic->IsActiveAndEnabled() && !(masking && !mask->m_showMaskGraphic)) {
        graphic->Populate(list, rt->LaidOutScreenRect(), scale);
    }
    if (masking) {
        list.PushClipRect(rt->LaidOutScreenRect());
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        DrawTree(*object.ChildAt(i), list, scale);
    }
    if (masking) {
        list.PopClipRect();
    }
}

} // namespace engine
