#include "game/camera/CameraPoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/FakeChild.h"
#include "helpers/QuaternionUtil.h"

namespace game {

namespace {
engine::Transform* PlayerTransform() {
    LevelManager* level = LevelManager::Instance();
    Player* player = level ? level->m_player() : nullptr;
    return player ? &player->GetTransform() : nullptr;
}
} // namespace

void CameraPoint::Reflect(engine::TypeBuilder<CameraPoint>& t) {
    t.Field("m_type", &CameraPoint::m_type).Field("m_staticCam", &CameraPoint::m_staticCam);
}

void CameraPoint::Awake() {
    m_startPos = GetTransform().Position();
    // A camera used while authoring the level never renders in the game.
    if (engine::Camera* camera = GetComponent<engine::Camera>()) {
        camera->SetEnabled(false);
    }
}

void CameraPoint::Enable(float smoothTime) {
    GetGameObject().SetActive(true);
    GetTransform().SetPosition(m_startPos);
    engine::Transform* player = PlayerTransform();
    m_offset = player ? GetTransform().Position() - player->Position() : engine::Vector3(0.f);
    if (smoothTime > 0.f) {
        if (engine::Camera* main = engine::Camera::Main()) {
            if (GameCamera* camera = main->GetComponent<GameCamera>()) {
                camera->m_smoothTime = smoothTime;
            }
        }
    }
    if (m_type == CameraPointType::FakeParentToPlayer && player) {
        auto* follower = GetComponent<helpers::FakeChild>();
        if (!follower) {
            follower = GetGameObject().AddComponent<helpers::FakeChild>();
        } else if (follower == m_preparedFollower.Get()) {
            follower->SetEnabled(true); // joins now, as a follower added here would
        }
        follower->SetFakeParent(*player);
    }
}

void CameraPoint::PrepareFollower() {
    // Only on a point that is still off: its follower then stays asleep, as if not there, until
    // Enable turns it on. Adding it here keeps the player's passing of a trigger free of allocations.
    if (m_type != CameraPointType::FakeParentToPlayer || GetGameObject().ActiveInHierarchy() ||
        GetComponent<helpers::FakeChild>()) {
        return;
    }
    auto* follower = GetGameObject().AddComponent<helpers::FakeChild>();
    follower->SetEnabled(false);
    m_preparedFollower = follower;
}

void CameraPoint::Update() {
    engine::Transform* player = PlayerTransform();
    if (player && m_type == CameraPointType::KeepOffsetToPlayer && !m_staticCam) {
        GetTransform().SetPosition(player->Position() + m_offset);
    }
}

void CameraTrigger::Reflect(engine::TypeBuilder<CameraTrigger>& t) {
    t.Field("m_cameraPoint", &CameraTrigger::m_cameraPoint)
        .Field("m_cameraSmoothTime", &CameraTrigger::m_cameraSmoothTime);
}

void CameraTrigger::Awake() {
    if (CameraPoint* point = m_cameraPoint.Get()) {
        point->PrepareFollower();
    }
}

void CameraTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().GetComponent<Player>()) {
        return;
    }
    LevelManager* level = LevelManager::Instance();
    CameraPoint* point = m_cameraPoint.Get();
    if (level && point) {
        level->EnableCameraPoint(*point, m_cameraSmoothTime);
    }
}

void GameCamera::Reflect(engine::TypeBuilder<GameCamera>& t) {
    t.Field("m_smoothTime", &GameCamera::m_smoothTime);
}

void GameCamera::Awake() {
    m_targetPos = GetTransform().Position();
    m_targetRotation = GetTransform().Rotation();
}

void GameCamera::Update() {
    if (LevelManager* level = LevelManager::Instance()) {
        // The point the level turned on; the level is searched for its first active point only
        // until it has started (or when that point is gone or turned off).
        CameraPoint* point = level->ActiveCameraPoint();
        if (!point || !point->GetGameObject().ActiveInHierarchy()) {
            point = level->GetGameObject().GetComponentInChildren<CameraPoint>(false);
        }
        if (point) {
            m_targetPos = point->GetTransform().Position();
            m_targetRotation = point->GetTransform().Rotation();
        }
    }
    engine::Transform& t = GetTransform();
    const float dt = engine::Time::DeltaTime();
    const engine::Vector3 position =
        engine::Vec3::SmoothDamp(t.Position(), m_targetPos, m_velocity, m_smoothTime, dt);
    const engine::Quaternion rotation =
        helpers::QuaternionUtil::SmoothDamp(t.Rotation(), m_targetRotation, m_deriv, m_smoothTime, dt);
    t.SetPositionAndRotation(position, rotation);
}

} // namespace game
