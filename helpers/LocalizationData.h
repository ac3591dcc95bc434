// LocalizationData: a designer's string table for one language ({"kind": "asset", "type":
// "LocalizationData"}), read by the localization system when it is created.
#pragma once

#include "engine/core/Asset.h"
#include "helpers/LocalizationLanguage.h"

#include <vector>

namespace helpers {

class LocalizationData final : public engine::ScriptableObject {
    ENGINE_ASSET(LocalizationData, engine::ScriptableObject)
public:
    static void Reflect(engine::TypeBuilder<LocalizationData>& t);

    /// Keys are unique within one table; with duplicates the system keeps the first.
    std::vector<LocalizedString> localizedStrings;
};

} // namespace helpers
