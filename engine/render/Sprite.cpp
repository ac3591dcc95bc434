// Sprites: texture rectangles with pivots.
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

// Builds sprites from a texture rectangle and converts that rectangle to texture coordinates and
// world size. Creation replaces an empty rect with the full texture and a scale of zero or less
// with 100, so the later division by the scale is sound.
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    if (texture && (rect.width <= 0.f || rect.height <= 0.f)) {
        rect = Rect{0.f, 0.f, float(texture->Width()), float(texture->Height())};
    }
    sprite->m_texture = std::move(texture);
    sprite->m_rect = rect;
    sprite->m_pivot = pivot;
    sprite->m_pixelsPerUnit = pixelsPerUnit > 0.f ? pixelsPerUnit : 100.f;
    return sprite;
}

Rect Sprite::UvRect() const {
    // Avoids dividing by zero. Otherwise, x 64 and width 32 in a 256-wide texture give 0.25 and
    // 0.125.
    if (!m_texture || m_texture->Width() == 0 || m_texture->Height() == 0) {
        return {0.f, 0.f, 1.f, 1.f};
    }
    const float w = float(m_texture->Width());
    const float h = float(m_texture->Height());
    return {m_rect.x / w, m_rect.y / h, m_rect.width / w, m_rect.height / h};
}

Vector2 Sprite::WorldSize() const {
    return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit};
}

} // namespace engine
