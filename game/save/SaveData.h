// SaveData: the one persisted record of progress, consent flags and settings. A fresh record is
// the first start's state; SaveDataManager owns the live one.
#pragma once

#include "game/save/Settings.h"

#include <cstdint>

namespace game {

struct SaveData {
    /// Level template to load at start and after the next win.
    int32_t m_levelIndex = 0;
    /// One more than the highest level index ever completed.
    int32_t m_numCompletedLevels = 0;
    /// Always present.
    Settings m_settings;
    bool m_hasSeenPrivacyPolicy = false;
    bool m_hasConsentAnalytics = false;
    bool m_hasConsentAdvertising = false;
    /// Wins the player has continued from; the HUD shows m_levelCount + 1.
    int32_t m_levelCount = 0;
    /// m_levelCount divided by the number of level templates, as of the last completion.
    int32_t m_levelLoop = 0;

    bool operator==(const SaveData&) const = default;
};

} // namespace game
