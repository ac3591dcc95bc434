// Camera work of a level: camera points mark where the camera should be and how it should look at
// one stretch of the course (exactly one is active); camera triggers switch the active point when
// the player passes them; the game camera on the main camera glides to the active point.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
}
namespace helpers {
class FakeChild;
}

namespace game {

enum class CameraPointType : int32_t { KeepOffsetToPlayer = 0, FakeParentToPlayer = 1 };
ENGINE_ENUM_NAMES(CameraPointType, {{0, "KeepOffsetToPlayer"}, {1, "FakeParentToPlayer"}})

class CameraPoint : public engine::Behaviour {
    ENGINE_COMPONENT(CameraPoint, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CameraPoint>& t);

    CameraPointType m_type = CameraPointType::KeepOffsetToPlayer;
    /// With KeepOffsetToPlayer: stay at the designed position.
    bool m_staticCam = false;

    /// Activates the point at its designed position and anchors it to the player.
    void Enable(float smoothTime);
    const engine::Vector3& Offset() const { return m_offset; }
    /// Adds the follower a FakeParentToPlayer point needs, turned off, to a point that is off (done
    /// while the level loads, by the triggers that turn the point on).
    void PrepareFollower();

    void Awake() override;
    void Update() override;

private:
    engine::Vector3 m_offset{0.f};
    engine::Vector3 m_startPos{0.f};
    engine::Ref<helpers::FakeChild> m_preparedFollower;
};

class CameraTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(CameraTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CameraTrigger>& t);
    engine::Ref<CameraPoint> m_cameraPoint;
    /// New smooth time for the camera; 0 or less keeps the current one.
    float m_cameraSmoothTime = 0.f;
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

class GameCamera : public engine::Behaviour {
    ENGINE_COMPONENT(GameCamera, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<GameCamera>& t);
    /// Smooth time of position and rotation, seconds.
    float m_smoothTime = 0.3f;

    void Awake() override;
    void Update() override;

private:
    engine::Vector3 m_velocity{0.f};
    engine::Vector3 m_targetPos{0.f};
    engine::Quaternion m_targetRotation{1.f, 0.f, 0.f, 0.f};
    engine::Quaternion m_deriv{0.f, 0.f, 0.f, 0.f};
};

} // namespace game
