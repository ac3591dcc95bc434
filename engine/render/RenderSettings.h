// RenderSettings: the scene-wide look that level code writes: the sky, the ambient light and the
// fog, plus the light that counts as the sun. One record for the running game; the renderer reads
// it every frame. Ambient modes: Skybox takes the sky material's three colours (or, without a sky
// material, the three ambient colours) scaled by ambientIntensity; Trilight blends the sky, equator
// and ground colours by the surface's facing; Flat uses the sky colour alone.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

#include <cstdint>
#include <memory>

namespace engine {

class Light;
class Material;

enum class AmbientMode : int32_t { Skybox = 0, Trilight = 1, Flat = 3 };
ENGINE_ENUM_NAMES(AmbientMode, {{0, "Skybox"}, {1, "Trilight"}, {3, "Flat"}})

enum class FogMode : int32_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
ENGINE_ENUM_NAMES(FogMode, {{1, "Linear"}, {2, "Exponential"}, {3, "ExponentialSquared"}})

class RenderSettings {
public:
    /// The record the renderer draws with.
    static RenderSettings& Current();
    /// Back to the defaults of a new scene.
    static void Reset();

    /// Drawn behind everything by cameras that clear to the sky; null: the camera's background colour.
    std::shared_ptr<Material> skybox;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1.f};
    Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1.f};
    Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1.f};
    /// Multiplies the ambient light taken from the sky (Skybox mode).
    float ambientIntensity = 1.f;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    FogMode fogMode = FogMode::ExponentialSquared;
    /// Exponential modes: fog factor exp(-density × distance) (squared inside for ExponentialSquared).
    float fogDensity = 0.01f;
    /// Linear mode: no fog nearer than start, full fog beyond end (world units from the camera).
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
    /// The directional light that lights the scene and casts its shadows; null: the brightest
    /// enabled directional light.
    Ref<Light> sun;

    /// Ambient light from above, at the horizon and from below, as the renderer applies it.
    void ResolveAmbient(Color& sky, Color& equator, Color& ground) const;
    /// Share of the surface colour that remains at a distance (1: no fog), by the fog settings.
    float FogFactor(float distance) const;
};

} // namespace engine
