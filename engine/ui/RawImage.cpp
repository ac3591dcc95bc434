// RawImage: a texture quad whose texture coordinates come from its uv rectangle and its material.
#include "engine/ui/RawImage.h"

#include "engine/render/Material.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Draws the image as one quad: Populate passes the screen rectangle, tint colour and texture on,
// with coordinates from DrawnUvRect, which applies the scale and offset of a material made on
// demand.
void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Field("m_texture", &RawImage::m_texture).Field("m_uvRect", &RawImage::m_uvRect);
}

RawImage::RawImage() = default;
RawImage::~RawImage() = default;

Material& RawImage::MaterialForRendering() {
    if (!m_material) {
        m_material = std::make_shared<Material>();
        m_material->m_lit = false;
        m_material->m_transparent = true;
    }
    return *m_material;
}

Rect RawImage::DrawnUvRect() const {
    // No material exists until MaterialForRendering is called, so the rectangle passes unchanged.
    // Afterwards a scale of 2 and an offset of 0.5 on x turn x 0, width 1 into x 0.5, width 2.
    if (!m_material) {
        return m_uvRect;
    }
    const Vector2 scale = m_material->MainTextureScale();
    const Vector2 offset = m_material->MainTextureOffset();
    return Rect{m_uvRect.x * scale.x + offset.x, m_uvRect.y * scale.y + offset.y, m_uvRect.width * scale.x,
                m_uvRect.height * scale.y};
}

void RawImage::Populate(OverlayDrawList& list, const Rect& screenRect, float) {
    const Color c = DrawColor();
    if (screenRect.width <= 0.f || screenRect.height <= 0.f || c.a <= 0.f) {
        return;
    }
    list.AddQuad(screenRect, DrawnUvRect(), c, m_texture);
}

} // namespace engine
