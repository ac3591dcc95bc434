// SplineEnterTrigger: a volume that puts a runner entering it on another track.
// It reacts to colliders entering its volume during the physics step, whatever the level's state;
// a runner is found by its Mover on the entering collider's own object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/spline/TrackSpline.h"

namespace engine {
class Collider;
} // namespace engine

namespace game {

class SplineEnterTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(SplineEnterTrigger, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SplineEnterTrigger>& t);
    engine::Ref<engine::TrackSpline> m_spline;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
