// LevelReward: what winning a level earns, set by the designer on the level template's root beside
// its LevelManager. A level without one earns nothing.
#pragma once

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace game {

class LevelReward final : public engine::Behaviour {
    ENGINE_COMPONENT(LevelReward, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LevelReward>& t);

    /// Coins for a win; negative values count as 0.
    int32_t m_coins = 10;

    /// The coins a win of the level whose root is levelRoot earns (0 without a reward or a level).
    static int64_t CoinsFor(const engine::GameObject* levelRoot);
};

} // namespace game
