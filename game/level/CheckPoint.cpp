/*
 * Records this checkpoint on each runner that enters its volume, replacing the one held before, so
 * going back through an earlier checkpoint makes that the last one.
 */
#include "game/level/CheckPoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "game/camera/CameraPoint.h"
#include "game/runner/Mover.h"

namespace game {

void CheckPoint::Reflect(engine::TypeBuilder<CheckPoint>& t) {
    t.Field("m_cameraTrigger", &CheckPoint::m_cameraTrigger).Field("m_spline", &CheckPoint::m_spline);
}

void CheckPoint::OnTriggerEnter(engine::Collider& other) {
    if (Mover* runner = RunnerOf(other)) {
        runner->LastCheckPoint = this;
    }
}

} // namespace game
