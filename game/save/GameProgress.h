// GameProgress: the game's own record of what the player has earned (coins now; owned and equipped
// skins and rewarded-video counts later), kept in a file of its own in the persistent data folder
// beside the save file, which keeps its format. GameProgressManager owns the live record; the game
// manager owns the manager. Main thread only.
#pragma once

#include "engine/core/Callback.h"

#include <cstdint>
#include <string>

namespace game {

struct GameProgressData {
    /// Coins the player has and may spend; never negative.
    int64_t m_coins = 0;

    bool operator==(const GameProgressData&) const = default;
};

class GameProgressManager {
public:
    /// Raised after every change of the coins: the new amount and the change (negative when spent).
    static inline engine::Callback<int64_t, int64_t> OnCoinsChanged;

    /// Paths in the persistent data folder, then a fresh record.
    void Create();
    /// The file's record when it reads; a fresh record otherwise. A file that is there but does not
    /// read is kept aside as "<file>.bad" by the next Save, with one warning now.
    void Load();
    /// Writes the live record, atomically; a failure leaves the previous file (LastSaveFailed).
    void Save();
    bool LastSaveFailed() const { return m_lastSaveFailed; }

    GameProgressData& Data() { return m_data; }
    const GameProgressData& Data() const { return m_data; }
    int64_t Coins() const { return m_data.m_coins; }
    /// Adds coins (ignored unless amount > 0; the sum stops at the largest amount), saves, and
    /// raises OnCoinsChanged.
    void AddCoins(int64_t amount);
    /// Spends coins when there are enough: saves, raises OnCoinsChanged and returns true; else false.
    bool SpendCoins(int64_t amount);
    const std::string& FilePath() const { return m_filePath; }

private:
    GameProgressData m_data;
    std::string m_folderPath;
    std::string m_filePath;
    std::string m_text; ///< the last text written, its room kept
    bool m_keepFileAsideBeforeSave = false;
    bool m_lastSaveFailed = false;
};

} // namespace game
