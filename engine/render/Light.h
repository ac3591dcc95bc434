// Light: a directional light (sun: colour, intensity, real-time shadows) or a point light (colour,
// intensity, range; no shadows). Directional lights shine along their transform's +z. The renderer
// lights every lit material with the scene's sun (RenderSettings::sun, or the brightest enabled
// directional light) and up to Light::kMaxAdditionalLights further lights.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class LightType : int32_t { Spot = 0, Directional = 1, Point = 2 };
ENGINE_ENUM_NAMES(LightType, {{0, "Spot"}, {1, "Directional"}, {2, "Point"}})

enum class LightShadows : int32_t { None = 0, Hard = 1, Soft = 2 };
ENGINE_ENUM_NAMES(LightShadows, {{0, "None"}, {1, "Hard"}, {2, "Soft"}})

class Light : public Behaviour {
    ENGINE_COMPONENT(Light, Behaviour)
public:
    static void Reflect(TypeBuilder<Light>& t);
    static constexpr int kMaxAdditionalLights = 4;

    /// Every enabled light on an active object, in the order they were enabled.
    static const std::vector<Light*>& AllLights();
    /// RenderSettings::sun when it is set and enabled, else the brightest enabled directional light.
    static Light* FindSun();

    float Intensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }

    LightType m_type = LightType::Directional;
    Color m_color = Color::White();
    float m_intensity = 1.f;
    /// Point lights: distance in world units at which the light has faded out.
    float m_range = 10.f;
    LightShadows m_shadows = LightShadows::None;
    /// How dark shadows are, 0 (none) to 1 (no direct light at all).
    float m_shadowStrength = 1.f;
    /// Depth offset against shadow acne, in shadow-map texels.
    float m_shadowBias = 1.f;
    /// Offset of receivers along their normals, in shadow-map texels.
    float m_shadowNormalBias = 1.f;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
