// Sprite: a rectangle of a texture with a pivot, drawn by sprite renderers and the UI canvas. A
// ".png" or ".jpg" file in content loads as a sprite covering the whole image (its texture is
// shared by every sprite made from it); atlases make more sprites with Sprite::Create.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

#include <memory>

namespace engine {

class Sprite final : public Asset {
public:
    using ThisType = Sprite;
    static constexpr std::string_view kTypeName = "Sprite";

    /// rect in texture pixels (origin bottom-left); an empty rect means the whole texture. pivot is
    /// relative to the rect ((0.5, 0.5) is its centre). pixelsPerUnit: texture pixels per world unit.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect = {},
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);

    const std::shared_ptr<Texture2D>& Texture() const { return m_texture; }
    /// In texture pixels.
    const Rect& GetRect() const { return m_rect; }
    /// The rect in texture coordinates [0, 1].
    Rect UvRect() const;
    const Vector2& Pivot() const { return m_pivot; }
    float PixelsPerUnit() const { return m_pixelsPerUnit; }
    /// Size in world units (rect / pixelsPerUnit).
    Vector2 WorldSize() const;

private:
    std::shared_ptr<Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100.f;
};

} // namespace engine
