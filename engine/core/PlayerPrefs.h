// Key/value preferences with int and string values, kept in one small file in the persistent data
// folder. Every change is written at once, atomically.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the values (they are also written on every change).
    static void Save();
    /// The file in the persistent data folder.
    static std::string FilePath();
};

} // namespace engine
