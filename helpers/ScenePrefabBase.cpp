/*
 * Start pushes the level's look into the current render settings and onto the tagged light, and
 * the object's name supplies the level index. The two jobs are independent: the index is parsed
 * from the name on each call and not stored, while the settings are written once at Start unless a
 * subclass applies them again.
 */
#include "helpers/ScenePrefabBase.h"

#include "engine/core/Debug.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"

#include <cctype>
#include <cstdlib>

namespace helpers {

void ScenePrefabBase::Reflect(engine::TypeBuilder<ScenePrefabBase>& t) {
    t.Field("m_navMeshData", &ScenePrefabBase::m_navMeshData)
        .Field("m_overrideRenderSettings", &ScenePrefabBase::m_overrideRenderSettings)
        .Field("m_skyBoxMaterial", &ScenePrefabBase::m_skyBoxMaterial)
        .Field("m_ambientMode", &ScenePrefabBase::m_ambientMode)
        .Field("m_ambientSkyColor", &ScenePrefabBase::m_ambientSkyColor)
        .Field("m_ambientEquatorColor", &ScenePrefabBase::m_ambientEquatorColor)
        .Field("m_ambientGroundColor", &ScenePrefabBase::m_ambientGroundColor)
        .Field("m_ambientIntensity", &ScenePrefabBase::m_ambientIntensity)
        .Field("m_enableFog", &ScenePrefabBase::m_enableFog)
        .Field("m_fogColor", &ScenePrefabBase::m_fogColor)
        .Field("m_directionalLightIntensity", &ScenePrefabBase::m_directionalLightIntensity)
        .Field("m_directionalLightColor", &ScenePrefabBase::m_directionalLightColor);
}

void ScenePrefabBase::Start() {
    ApplyRenderSettings();
}

// Writes to the shared current settings without saving the old values, so they stay in force until
// something else overwrites them.
void ScenePrefabBase::ApplyRenderSettings() {
    // Without the override the level inherits whatever settings are already current, and its light
    // is not touched.
    if (!m_overrideRenderSettings) {
        return;
    }
    engine::RenderSettings& settings = engine::RenderSettings::Current();
    settings.skybox = m_skyBoxMaterial;
    settings.ambientMode = m_ambientMode;
    settings.ambientSkyColor = m_ambientSkyColor;
    settings.ambientEquatorColor = m_ambientEquatorColor;
    settings.ambientGroundColor = m_ambientGroundColor;
    settings.ambientIntensity = m_ambientIntensity;
    settings.fog = m_enableFog;
    settings.fogColor = m_fogColor;
    // The light is looked up by tag because it need not belong to this object. If there is no
    // tagged object, or it has no Light, the sky, ambient and fog values above still apply.
    if (engine::GameObject* lightObject = engine::GameObject::FindWithTag("DirectionalLight")) {
        if (engine::Light* light = lightObject->GetComponent<engine::Light>()) {
            m_directonalLight = light;
            light->SetIntensity(m_directionalLightIntensity);
            light->SetColor(m_directionalLightColor);
        }
    }
}

// Takes the text between the first underscore and the next one, or the end of the name, and
// accepts it only if all of it is a number. "Level_12" gives 12, while "Level_12b" and "Level"
// both log the error and give -1.
int ScenePrefabBase::GetScenePrefabIndex() const {
    const std::string& name = GetGameObject().Name();
    const size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
        std::string rest = name.substr(underscore + 1);
        const size_t next = rest.find('_');
        if (next != std::string::npos) {
            rest = rest.substr(0, next);
        }
        // A decimal integer with an optional sign and surrounding white space.
        size_t begin = 0;
        size_t end = rest.size();
        while (begin < end && std::isspace(static_cast<unsigned char>(rest[begin]))) {
            ++begin;
        }
        while (end > begin && std::isspace(static_cast<unsigned char>(rest[end - 1]))) {
            --end;
        }
        const std::string digits = rest.substr(begin, end - begin);
        // Skips one leading sign. For a lone "-" i is 1 and the size is 1, so ok starts false and
        // the text is refused; empty text fails the same way with 0 and 0.
        size_t i = digits.empty() ? 0 : ((digits[0] == '+' || digits[0] == '-') ? 1 : 0);
        bool ok = i < digits.size();
        for (; i < digits.size() && ok; ++i) {
            ok = std::isdigit(static_cast<unsigned char>(digits[i])) != 0;
        }
        // Eleven characters fit the longest int, "-2147483648", and keep strtoll far from
        // overflow. The range check is still needed, since "9999999999" has only ten.
        if (ok && digits.size() <= 11) {
            const long long value = std::strtoll(digits.c_str(), nullptr, 10);
            if (value >= INT32_MIN && value <= INT32_MAX) {
                return static_cast<int>(value);
            }
        }
    }
    engine::Debug::LogError(
        engine::Format("Failed to parse scene prefab name to get level index. name: {0}", name));
    return -1;
}

} // namespace helpers
