// GameManagerData: the game's one tuning record, a designer data asset read through
// GameManager::Data(). FreeMovementParams, the record of off-track runner movement, lives in it.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/Rigidbody.h"

namespace game {

struct FreeMovementParams {
    ENGINE_STRUCT(FreeMovementParams)
    static void Reflect(engine::TypeBuilder<FreeMovementParams>& t);

    /// Stored only: the forward push of free movement is always a velocity change.
    engine::ForceMode accelForceMode = engine::ForceMode::VelocityChange;
    /// Forward push per physics step while moving freely.
    float acceleration = 10.f;
    /// Limit on the horizontal speed while moving freely; also the speed that counts as 1 for the
    /// animation's "speed".
    float maxSpeed = 10.f;
    /// Extra downward acceleration while moving freely.
    float extraGravityScale = 5.f;
};

class GameManagerData final : public engine::ScriptableObject {
    ENGINE_ASSET(GameManagerData, engine::ScriptableObject)
public:
    static void Reflect(engine::TypeBuilder<GameManagerData>& t);

    float m_winScreenDelay = 0.f;
    float m_loseScreenDelay = 1.f;
    int32_t m_randomLevelIndexMin = 0;
    engine::AssetRef<engine::Prefab> m_playerPrefab;
    engine::AssetRef<engine::Prefab> m_aiPlayerPrefab;
    float m_respawnDelay = 2.f;
    float m_moverLerpToSplineDuration = 0.1f;
    FreeMovementParams m_freeMovementParams;
    engine::LayerMask m_groundLayers;
    float m_groundCheckRayLength = 1.f;
    float m_attachCooldown = 0.5f;
};

} // namespace game
