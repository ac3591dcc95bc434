// MovingPlatform: a platform that carries whatever is tagged "Player" while it stands on it, by
// parenting it while it is inside the platform's trigger volume.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace game {

/// Carries whatever is tagged "Player" while it stands on the platform, by parenting it.
class MovingPlatform : public engine::Behaviour {
    ENGINE_COMPONENT(MovingPlatform, engine::Behaviour)
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Update() override;

private:
    engine::Ref<engine::Transform> m_prevparent;
    engine::Ref<engine::GameObject> m_otherObject;
    engine::Ref<engine::Rigidbody> m_playerRigidbody;
};

} // namespace game
