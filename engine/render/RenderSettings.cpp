// The scene-wide render settings record.
#include "engine/render/RenderSettings.h"

#include "engine/render/Material.h"

#include <cmath>

namespace engine {

// Holds one settings record, created on first use, and works out ambient light and fog from it.
// Reset assigns defaults to that same object, so references from Current stay valid but their
// values change.
RenderSettings& RenderSettings::Current() {
    static RenderSettings settings;
    return settings;
}

void RenderSettings::Reset() {
    Current() = RenderSettings();
}

void RenderSettings::ResolveAmbient(Color& sky, Color& equator, Color& ground) const {
    switch (ambientMode) {
    case AmbientMode::Skybox:
        if (skybox) {
            // Only this mode applies ambientIntensity; Trilight and Flat use their colours as they
            // are.
            sky = skybox->m_color * ambientIntensity;
            equator = skybox->m_skyHorizonColor * ambientIntensity;
            ground = skybox->m_skyGroundColor * ambientIntensity;
        } else {
            sky = ambientSkyColor * ambientIntensity;
            equator = ambientEquatorColor * ambientIntensity;
            ground = ambientGroundColor * ambientIntensity;
        }
        break;
    case AmbientMode::Trilight:
        sky = ambientSkyColor;
        equator = ambientEquatorColor;
        ground = ambientGroundColor;
        break;
    case AmbientMode::Flat:
    default:
        sky = equator = ground = ambientSkyColor;
        break;
    }
    // Scaling by intensity also scaled alpha, so it is set back to 1.
    sky.a = equator.a = ground.a = 1.f;
}

float RenderSettings::FogFactor(float distance) const {
    if (!fog) {
        return 1.f;
    }
    switch (fogMode) {
    case FogMode::Linear: {
        const float range = fogEndDistance - fogStartDistance;
        // With no range to divide by, fog becomes a hard edge at fogEndDistance.
        if (range <= 0.f) {
            return distance < fogEndDistance ? 1.f : 0.f;
        }
        // From 0 to 300, a distance of 75 keeps 0.75 of the surface colour.
        return Mathf::Clamp01((fogEndDistance - distance) / range);
    }
    case FogMode::Exponential:
        return Mathf::Clamp01(std::exp(-fogDensity * distance));
    case FogMode::ExponentialSquared:
    default: {
        // At density 0.01 both exponential modes give about 0.37 at distance 100; nearer, the
        // squared one is clearer.
        const float d = fogDensity * distance;
        return Mathf::Clamp01(std::exp(-d * d));
    }
    }
}

} // namespace engine
