// Materials: values, property names and copies.
#include "engine/render/Material.h"

#include "engine/core/Debug.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

// Registers the material's fields, clones materials and maps shader property names onto plain
// fields. The setters and the getter that take a name test it with IsMainColour or IsMainTexture,
// so several aliases reach one field. A name that matches nothing goes to WarnUnknown, and no
// field changes.
void Material::Reflect(TypeBuilder<Material>& t) {
    t.Field("m_color", &Material::m_color)
        .Field("m_texture", &Material::m_texture)
        .Field("m_textureScale", &Material::m_textureScale)
        .Field("m_textureOffset", &Material::m_textureOffset)
        .Field("m_lit", &Material::m_lit)
        .Field("m_transparent", &Material::m_transparent)
        .Field("m_flatShading", &Material::m_flatShading)
        .Field("m_doubleSided", &Material::m_doubleSided)
        .Field("m_skyHorizonColor", &Material::m_skyHorizonColor)
        .Field("m_skyGroundColor", &Material::m_skyGroundColor)
        .Field("m_skyExponent", &Material::m_skyExponent);
}

namespace {
bool IsMainColour(std::string_view p) {
    return p == "_Color" || p == "_BaseColor" || p == "_TintColor";
}
bool IsMainTexture(std::string_view p) {
    return p == "_MainTex" || p == "_BaseMap";
}
void WarnUnknown(std::string_view property, const std::string& material) {
    Debug::LogWarning("Material '" + material + "' has no property " + std::string(property));
}
} // namespace

std::shared_ptr<Material> Material::Clone() const {
    // The copy constructor copies the texture's shared_ptr, not the texture: the clone has its own
    // colours and tiling, but edits to the texture's contents show in both materials.
    auto copy = std::make_shared<Material>(*this);
    const std::string base = Name().empty() ? std::string("Material") : Name();
    copy->SetPath(base + " (Instance)");
    return copy;
}

void Material::SetColor(std::string_view property, const Color& color) {
    if (IsMainColour(property)) {
        m_color = color;
    } else if (property == "_HorizonColor") {
        m_skyHorizonColor = color;
    } else if (property == "_GroundColor") {
        m_skyGroundColor = color;
    } else {
        WarnUnknown(property, Name());
    }
}

Color Material::GetColor(std::string_view property) const {
    if (IsMainColour(property)) {
        return m_color;
    }
    if (property == "_HorizonColor") {
        return m_skyHorizonColor;
    }
    if (property == "_GroundColor") {
        return m_skyGroundColor;
    }
    // An unknown name still yields a colour, so the caller cannot tell it from a property that
    // really is black; only the warning shows the difference.
    WarnUnknown(property, Name());
    return Color::Black();
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    // There is one offset and one scale per material, so both texture aliases write the same pair.
    if (IsMainTexture(property)) {
        m_textureOffset = offset;
    } else {
        WarnUnknown(property, Name());
    }
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    if (IsMainTexture(property)) {
        m_textureScale = scale;
    } else {
        WarnUnknown(property, Name());
    }
}

} // namespace engine
