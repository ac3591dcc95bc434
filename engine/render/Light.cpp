// Lights: the list of enabled lights and the choice of the sun.
#include "engine/render/Light.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/RenderSettings.h"

#include <algorithm>

namespace engine {

namespace {
// Keeps one process-wide list of enabled lights, which OnEnable adds to, OnDisable removes from,
// and AllLights and FindSun read. The list is a function-local static, so it is built on first
// use, even during another file's static initialisation. It holds raw pointers and owns nothing,
// so a light has to leave it before it is destroyed.
std::vector<Light*>& EnabledLights() {
    static std::vector<Light*> lights;
    return lights;
}
} // namespace

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("m_type", &Light::m_type)
        .Field("m_color", &Light::m_color)
        .Field("m_intensity", &Light::m_intensity)
        .Field("m_range", &Light::m_range)
        .Field("m_shadows", &Light::m_shadows)
        .Field("m_shadowStrength", &Light::m_shadowStrength)
        .Field("m_shadowBias", &Light::m_shadowBias)
        .Field("m_shadowNormalBias", &Light::m_shadowNormalBias);
}

const std::vector<Light*>& Light::AllLights() {
    return EnabledLights();
}

Light* Light::FindSun() {
    if (Light* sun = RenderSettings::Current().sun.Get(); sun && sun->IsActiveAndEnabled()) {
        return sun;
    }
    Light* best = nullptr;
    for (Light* l : EnabledLights()) {
        // The strict comparison keeps the earlier light on a tie: intensities 1, 2, 2 pick the
        // second.
        if (l->m_type == LightType::Directional && (!best || l->m_intensity > best->m_intensity)) {
            best = l;
        }
    }
    return best;
}

void Light::OnEnable() {
    auto& list = EnabledLights();
    // A repeated enable must not list a light twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) {
        list.push_back(this);
    }
}

void Light::OnDisable() {
    auto& list = EnabledLights();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

} // namespace engine
