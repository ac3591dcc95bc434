// RawImage: a texture drawn over its rectangle, showing the part of it named by a uv rectangle
// (texture coordinates; beyond [0, 1] a repeating texture tiles). Its rendering material is its own:
// the material's texture scale and offset ("_MainTex") move the uv rectangle, so scrolling a pattern
// is a change of offset. Without a texture it is a plain colour.
#pragma once

#include "engine/core/Asset.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

class Material;
class Texture2D;

class RawImage final : public Graphic {
    ENGINE_COMPONENT(RawImage, Graphic)
public:
    static void Reflect(TypeBuilder<RawImage>& t);

    AssetRef<Texture2D> m_texture;
    /// The part of the texture shown, in texture coordinates (origin bottom-left).
    Rect m_uvRect{0.f, 0.f, 1.f, 1.f};

    const AssetRef<Texture2D>& GetTexture() const { return m_texture; }
    void SetTexture(AssetRef<Texture2D> texture) { m_texture = std::move(texture); }
    const Rect& UvRect() const { return m_uvRect; }
    void SetUvRect(const Rect& uv) { m_uvRect = uv; }

    /// The material the image is drawn with, made on first use and owned by this image alone.
    Material& MaterialForRendering();
    /// The texture coordinates drawn: the uv rectangle scaled and offset by the material.
    Rect DrawnUvRect() const;

    void Populate(OverlayDrawList& list, const Rect& screenRect, float scale) override;

    RawImage();
    ~RawImage() override;

private:
    std::shared_ptr<Material> m_material;
};

} // namespace engine
