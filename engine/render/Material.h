// Material: how a surface is drawn: a colour, an optional texture (with tiling and offset), lit or
// unlit, opaque or transparent (alpha blended). A designer data asset ("kind": "asset"); renderers
// share one by default and get their own copy when code asks for Renderer::GetMaterial(), so a colour
// change touches one object only. As the scene's sky (RenderSettings::skybox) a material draws a
// vertical gradient from m_color at the zenith through m_skyHorizonColor to m_skyGroundColor, or its
// texture as a latitude-longitude panorama when it has one.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

#include <memory>
#include <string_view>

namespace engine {

class Material final : public ScriptableObject {
    ENGINE_ASSET(Material, engine::ScriptableObject)
public:
    static void Reflect(TypeBuilder<Material>& t);

    Material() = default;

    /// A copy with its own values, named after this one with " (Instance)".
    std::shared_ptr<Material> Clone() const;

    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    /// By shader property name: "_Color" (or "_BaseColor", "_TintColor") is the main colour,
    /// "_HorizonColor" and "_GroundColor" the sky's. Unknown names log a warning.
    void SetColor(std::string_view property, const Color& color);
    Color GetColor(std::string_view property) const;

    const std::shared_ptr<Texture2D>& MainTexture() const { return m_texture; }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { m_texture = std::move(texture); }
    Vector2 MainTextureOffset() const { return m_textureOffset; }
    void SetMainTextureOffset(Vector2 offset) { m_textureOffset = offset; }
    Vector2 MainTextureScale() const { return m_textureScale; }
    void SetMainTextureScale(Vector2 scale) { m_textureScale = scale; }
    /// "_MainTex" (or "_BaseMap") is the main texture; unknown names log a warning.
    void SetTextureOffset(std::string_view property, Vector2 offset);
    void SetTextureScale(std::string_view property, Vector2 scale);

    Color m_color = Color::White();
    std::shared_ptr<Texture2D> m_texture;
    Vector2 m_textureScale{1.f, 1.f};
    Vector2 m_textureOffset{0.f, 0.f};
    /// Lit by the scene's lights and ambient light; unlit shows the colour as it is.
    bool m_lit = true;
    /// Alpha blended and drawn after opaque objects, far to near; casts no shadow.
    bool m_transparent = false;
    /// One normal per triangle, whatever the mesh's normals (the faceted low-poly look).
    bool m_flatShading = false;
    /// Both sides of each triangle are drawn.
    bool m_doubleSided = false;
    /// Sky only: the colour at the horizon and below it.
    Color m_skyHorizonColor{0.78f, 0.86f, 0.94f, 1.f};
    Color m_skyGroundColor{0.37f, 0.35f, 0.33f, 1.f};
    /// Sky only: how quickly the gradient leaves the horizon colour (1: linear in the sine of elevation).
    float m_skyExponent = 1.f;
};

} // namespace engine
