// ScenePrefabBase: the root component of every level template. It can override the scene's sky,
// ambient light, fog and sun when the level becomes active, holds the level's navigation data for
// the loader, and reads the level index from the template's name ("Level_7_Desert" gives 7).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace helpers {

class ScenePrefabBase : public engine::Behaviour {
    ENGINE_COMPONENT(ScenePrefabBase, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<ScenePrefabBase>& t);

    engine::AssetRef<engine::NavMeshData> m_navMeshData;
    bool m_overrideRenderSettings = false;
    engine::AssetRef<engine::Material> m_skyBoxMaterial;
    engine::AmbientMode m_ambientMode = engine::AmbientMode::Skybox;
    engine::Color m_ambientSkyColor{0, 0, 0, 0};
    engine::Color m_ambientEquatorColor{0, 0, 0, 0};
    engine::Color m_ambientGroundColor{0, 0, 0, 0};
    float m_ambientIntensity = 1.f;
    bool m_enableFog = false;
    engine::Color m_fogColor{1, 1, 1, 1};
    float m_directionalLightIntensity = 0.9f;
    engine::Color m_directionalLightColor{1, 1, 1, 1};

    /// The level index written in the object's name, or -1 (with an error).
    int GetScenePrefabIndex() const;

    /// Applies the render settings; subclasses call it first from their own Start.
    void Start() override;

protected:
    void ApplyRenderSettings();

private:
    engine::Ref<engine::Light> m_directonalLight;
};

} // namespace helpers
