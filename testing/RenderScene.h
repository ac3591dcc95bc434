// The camera and the sun that rendering tests and benchmarks set their scenes up with.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

#include <cmath>

namespace testing_support {

/// The main camera at position, looking at target and clearing to a solid background.
inline engine::Camera* AddMainCamera(const engine::Vector3& position, const engine::Vector3& target,
                                     const engine::Color& background) {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->GetTransform().SetPosition(position);
    go->GetTransform().LookAt(target);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->m_clearFlags = engine::CameraClearFlags::SolidColor;
    camera->m_backgroundColor = background;
    return camera;
}

/// The scene's directional light, shining along travel.
inline engine::Light* AddSun(const engine::Vector3& travel, engine::LightShadows shadows) {
    namespace Vec3 = engine::Vec3;
    engine::GameObject* go = engine::GameObject::Create("Sun");
    go->SetTag("DirectionalLight");
    const engine::Vector3 direction = Vec3::Normalized(travel);
    go->GetTransform().SetRotation(
        engine::Quat::LookRotation(direction, std::fabs(direction.y) > 0.99f ? Vec3::kForward : Vec3::kUp));
    auto* light = go->AddComponent<engine::Light>();
    light->m_type = engine::LightType::Directional;
    light->m_shadows = shadows;
    return light;
}

} // namespace testing_support
