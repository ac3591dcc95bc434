/*
 * Moves an entering runner onto the assigned track through SetOntoSpline. Both the runner and the
 * track must exist; otherwise the entry has no effect and the runner's track is unchanged.
 */
#include "game/level/SplineEnterTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "game/runner/Mover.h"

namespace game {

void SplineEnterTrigger::Reflect(engine::TypeBuilder<SplineEnterTrigger>& t) {
    t.Field("m_spline", &SplineEnterTrigger::m_spline);
}

void SplineEnterTrigger::OnTriggerEnter(engine::Collider& other) {
    Mover* runner = RunnerOf(other);
    engine::TrackSpline* spline = m_spline.Get();
    if (runner && spline) {
        runner->SetOntoSpline(*spline);
    }
}

} // namespace game
