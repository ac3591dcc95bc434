// UIRenderer: draws the screen-space canvases over the 3D scene. It is the renderer's overlay: each
// drawn frame it lays out every active screen-space canvas (by sorting order) and adds its
// graphics in child order, masks clipping their descendants. Headless runs have no renderer, so
// nothing is drawn; tests call BuildOverlay directly to see what would be.
#pragma once

#include "engine/render/OverlayDrawList.h"

namespace engine {

class GameObject;

class UIRenderer final : public IOverlayRenderer {
public:
    static UIRenderer& Instance();
    /// Makes the UI the running renderer's overlay (again after the renderer changed).
    static void AttachToRenderer();

    void BuildOverlay(OverlayDrawList& list, int screenWidth, int screenHeight) override;

private:
    void DrawTree(GameObject& object, OverlayDrawList& list, float scale);
};

} // namespace engine
