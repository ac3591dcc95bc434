/*
 * Turns an arrival at the finish into the level's result: a Player component leads to Win, an
 * AIInput component to Fail, and other objects do nothing. The race order is not tracked here,
 * because LevelManager accepts a result only while Playing, so the first arrival decides.
 */
#include "game/level/FinishTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"
#include "game/level/LevelManager.h"
#include "game/runner/AIInput.h"
#include "game/runner/Mover.h"

namespace game {

void FinishTrigger::Reflect(engine::TypeBuilder<FinishTrigger>& t) {
    t.Field("m_transformToRotateOnWin", &FinishTrigger::m_transformToRotateOnWin)
        .Field("m_rotationAngles", &FinishTrigger::m_rotationAngles)
        .Field("m_rotationDuration", &FinishTrigger::m_rotationDuration);
}

void FinishTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.GetGameObject();
    LevelManager* level = LevelManager::Instance();
    if (go.GetComponent<Player>()) {
        // The gate turns on each player entry, even when Win is then ignored because the level has
        // already ended.
        if (engine::Transform* gate = m_transformToRotateOnWin.Get()) {
            engine::Tweens::LocalRotate(*gate, m_rotationAngles, m_rotationDuration);
        }
        if (level) {
            level->Win();
        }
    } else if (go.GetComponent<AIInput>()) {
        if (level) {
            level->Fail();
        }
    }
}

} // namespace game
