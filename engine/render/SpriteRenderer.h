// SpriteRenderer: draws a sprite as a textured rectangle in the object's x-y plane (seen from -z,
// like a quad), sized by the sprite's pixels per unit and placed by its pivot, tinted by m_color
// and the material's colour. Sprites are alpha blended, ordered by m_sortingOrder, then far to near.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace engine {

class SpriteRenderer : public Renderer {
    ENGINE_COMPONENT(SpriteRenderer, Renderer)
public:
    static void Reflect(TypeBuilder<SpriteRenderer>& t);

    const std::shared_ptr<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }

    Kind GetKind() const override { return Kind::Generated; }
    Bounds GetBounds() const override;
    void BuildGeometry(const ViewInfo& view, GeometryBuffer& out) override;
    const std::shared_ptr<Texture2D>* GeometryTexture() const override;

    AssetRef<Sprite> m_sprite;
    Color m_color = Color::White();
    bool m_flipX = false;
    bool m_flipY = false;

private:
    /// The four corners in world space (bottom-left, bottom-right, top-right, top-left).
    void Corners(Vector3 out[4]) const;
};

} // namespace engine
