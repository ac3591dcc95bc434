// FinishTrigger: the finish line.
// It reacts to colliders entering its volume during the physics step, whatever the level's state;
// a runner is found by its Mover on the entering collider's own object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
} // namespace engine

namespace game {

/// The player entering wins the level; a rival entering first fails it.
class FinishTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(FinishTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<FinishTrigger>& t);
    /// Something to turn when the player finishes (a gate, a flag); optional.
    engine::Ref<engine::Transform> m_transformToRotateOnWin;
    /// Its target local rotation, Euler degrees.
    engine::Vector3 m_rotationAngles{0.f};
    float m_rotationDuration = 0.3f;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
