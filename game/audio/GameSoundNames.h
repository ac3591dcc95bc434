// GameSoundNames: the ids of the game's own sounds in the game scene's sound table (besides the
// helper library's BaseSoundNames). Each value equals its name.
#pragma once

namespace game::GameSoundNames {

/// Footsteps while the player's runner runs (a looped sound).
inline constexpr const char* run_loop = "run_loop";
inline constexpr const char* jump = "jump";
inline constexpr const char* land = "land";
/// The player's runner grabs an attachment point.
inline constexpr const char* hang = "hang";
/// A runner dies (hits an obstacle or a death zone).
inline constexpr const char* death_hit = "death_hit";
inline constexpr const char* checkpoint = "checkpoint";
inline constexpr const char* win_fanfare = "win_fanfare";
inline constexpr const char* lose_sting = "lose_sting";
/// The music loop of the game scene (played by the music source itself, not by id).
inline constexpr const char* music = "music";

inline constexpr const char* kAll[] = {run_loop,   jump,        land,       hang, death_hit,
                                       checkpoint, win_fanfare, lose_sting, music};

} // namespace game::GameSoundNames
