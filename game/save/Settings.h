// Settings: the player's settings as the save file keeps them (sound, music, vibration and the
// quality level), a plain record nested in SaveData.
#pragma once

#include <cstdint>

namespace game {

struct Settings {
    bool sfxOn = true;
    bool musicOn = true;
    /// Kept and saved; nothing in the game reads it.
    bool vibration = true;
    /// Index of the engine's quality level to use.
    int32_t graphicsQuality = 0;

    bool operator==(const Settings&) const = default;
};

} // namespace game
