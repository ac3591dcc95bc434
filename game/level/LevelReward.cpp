/*
 * Looks for the reward on the level root itself, not on its children, and widens the coins to 64
 * bits while raising negatives to zero: -5 gives 0.
 */
#include "game/level/LevelReward.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace game {

void LevelReward::Reflect(engine::TypeBuilder<LevelReward>& t) {
    t.Field("m_coins", &LevelReward::m_coins);
}

int64_t LevelReward::CoinsFor(const engine::GameObject* levelRoot) {
    const LevelReward* reward = levelRoot ? levelRoot->GetComponent<LevelReward>() : nullptr;
    return reward ? std::max<int64_t>(reward->m_coins, 0) : 0;
}

} // namespace game
