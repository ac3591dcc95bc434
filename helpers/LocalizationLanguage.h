// LocalizationLanguage: the languages the localization system knows, and LocalizedString, one
// key-to-text entry of a string table.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>
#include <string>

namespace helpers {

enum class LocalizationLanguage : int32_t {
    English = 0,
    German = 1,
    Count = 2, ///< the number of languages, not a language
};
ENGINE_ENUM_NAMES(LocalizationLanguage, {{0, "English"}, {1, "German"}, {2, "Count"}})

struct LocalizedString {
    ENGINE_STRUCT(LocalizedString)
    static void Reflect(engine::TypeBuilder<LocalizedString>& t);

    std::string key;
    std::string value;
};

} // namespace helpers
