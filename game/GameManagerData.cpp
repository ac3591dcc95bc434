/*
 * Binds the tuning record's members to the names that reflection knows them by. The names are
 * plain strings, so renaming a member in C++ leaves its reflected name as it was until the string
 * is changed too.
 */
#include "game/GameManagerData.h"

#include "engine/core/TypeBuilder.h"

namespace game {

void FreeMovementParams::Reflect(engine::TypeBuilder<FreeMovementParams>& t) {
    t.Field("accelForceMode", &FreeMovementParams::accelForceMode)
        .Field("acceleration", &FreeMovementParams::acceleration)
        .Field("maxSpeed", &FreeMovementParams::maxSpeed)
        .Field("extraGravityScale", &FreeMovementParams::extraGravityScale);
}

// All eleven members are listed; a new one needs its own entry to be visible to reflection. The
// free movement record is nested here as a single field, with its members described by its own
// Reflect.
void GameManagerData::Reflect(engine::TypeBuilder<GameManagerData>& t) {
    t.Field("m_winScreenDelay", &GameManagerData::m_winScreenDelay)
        .Field("m_loseScreenDelay", &GameManagerData::m_loseScreenDelay)
        .Field("m_randomLevelIndexMin", &GameManagerData::m_randomLevelIndexMin)
        .Field("m_playerPrefab", &GameManagerData::m_playerPrefab)
        .Field("m_aiPlayerPrefab", &GameManagerData::m_aiPlayerPrefab)
        .Field("m_respawnDelay", &GameManagerData::m_respawnDelay)
        .Field("m_moverLerpToSplineDuration", &GameManagerData::m_moverLerpToSplineDuration)
        .Field("m_freeMovementParams", &GameManagerData::m_freeMovementParams)
        .Field("m_groundLayers", &GameManagerData::m_groundLayers)
        .Field("m_groundCheckRayLength", &GameManagerData::m_groundCheckRayLength)
        .Field("m_attachCooldown", &GameManagerData::m_attachCooldown);
}

} // namespace game
