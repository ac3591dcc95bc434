// Sprites: texture rectangles with pivots.
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    if (texture && (rect.width <= 0.f || rect.height <= 0.f)) {
        rect = Rect{0.f, 0.f, float(texture->width()), float(texture->height())};
    }
    sprite->m_texture = std::move(texture);
    sprite->m_rect = rect;
    sprite->m_pivot = pivot;
    sprite->m_pixelsPerUnit = pixelsPerUnit > 0.f ? pixelsPerUnit : 100.f;
    return sprite;
}

Rect Sprite::uvRect() const {
    if (!m_texture || m_texture->width() == 0 || m_texture->height() == 0) {
        return {0.f, 0.f, 1.f, 1.f};
    }
    const float w = float(m_texture->width());
    const float h = float(m_texture->height());
    return {m_rect.x / w, m_rect.y / h, m_rect.width / w, m_rect.height / h};
}

Vector2 Sprite::worldSize() const {
    return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit};
}

} // namespace engine
