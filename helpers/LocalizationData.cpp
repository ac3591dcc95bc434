/*
 * Binds the names used in content to the members of the string table and of its key and value
 * entries.
 */
#include "helpers/LocalizationData.h"

#include "engine/core/TypeBuilder.h"

namespace helpers {

void LocalizedString::Reflect(engine::TypeBuilder<LocalizedString>& t) {
    t.Field("key", &LocalizedString::key).Field("value", &LocalizedString::value);
}

void LocalizationData::Reflect(engine::TypeBuilder<LocalizationData>& t) {
    t.Field("localizedStrings", &LocalizationData::localizedStrings);
}

} // namespace helpers
