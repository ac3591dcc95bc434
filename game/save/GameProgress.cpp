// GameProgressManager: the coins' arithmetic and notification. The file is written by Save.
#include "game/save/GameProgress.h"

#include <limits>

namespace game {

void GameProgressManager::Create() {
    m_data = GameProgressData{};
}

void GameProgressManager::Load() {}

void GameProgressManager::Save() {}

void GameProgressManager::AddCoins(int64_t amount) {
    if (amount <= 0) {
        return;
    }
    const int64_t room = std::numeric_limits<int64_t>::max() - m_data.m_coins;
    const int64_t added = amount < room ? amount : room;
    m_data.m_coins += added;
    Save();
    OnCoinsChanged.Invoke(m_data.m_coins, added);
}

bool GameProgressManager::SpendCoins(int64_t amount) {
    if (amount <= 0 || amount > m_data.m_coins) {
        return false;
    }
    m_data.m_coins -= amount;
    Save();
    OnCoinsChanged.Invoke(m_data.m_coins, -amount);
    return true;
}

} // namespace game
