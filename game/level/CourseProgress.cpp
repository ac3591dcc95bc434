/*
 * Bind reduces the course to an origin and one precomputed vector, and Of then needs no square
 * root or division. A failed rebind leaves Of answering 0 rather than using the earlier level.
 */
#include "game/level/CourseProgress.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/level/CheckPoint.h"
#include "game/level/FinishTrigger.h"
#include "game/level/LevelManager.h"

#include <algorithm>

namespace game {

bool CourseProgress::Bind(const LevelManager* level) {
    m_bound = false;
    const CheckPoint* start = level ? level->m_startCheckPoint.Get() : nullptr;
    const FinishTrigger* finish =
        level ? level->GetGameObject().GetComponentInChildren<FinishTrigger>(true) : nullptr;
    if (!start || !finish) {
        return false;
    }
    m_start = start->GetTransform().Position();
    engine::Vector3 direction = finish->GetTransform().Position() - m_start;
    direction.y = 0.f;
    const float squared = glm::dot(direction, direction);
    if (squared < 1e-6f) {
        return false;
    }
    // Dividing by the squared length makes the dot product a fraction: a finish 50 away on x gives
    // 0.02, so 25 along reads 0.5.
    m_scaledDirection = direction / squared;
    m_bound = true;
    return true;
}

float CourseProgress::Of(const engine::Vector3& position) const {
    if (!m_bound) {
        return 0.f;
    }
    return std::clamp(glm::dot(position - m_start, m_scaledDirection), 0.f, 1.f);
}

} // namespace game
