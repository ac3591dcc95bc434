// CheckPoint: a trigger volume that records itself as the last checkpoint of each runner passing
// it. A runner respawned here is created at the checkpoint's position on its track; a respawned
// player gets the camera point of its camera trigger back.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/spline/TrackSpline.h"

namespace engine {
class Collider;
}

namespace game {

class CameraTrigger;

class CheckPoint : public engine::Behaviour {
    ENGINE_COMPONENT(CheckPoint, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CheckPoint>& t);
    engine::Ref<CameraTrigger> m_cameraTrigger;
    /// The track a runner respawned here is put on; its object becomes the runner's parent.
    engine::Ref<engine::TrackSpline> m_spline;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
