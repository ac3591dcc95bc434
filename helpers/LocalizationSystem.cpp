// The localization system: the per-language maps, lookups with the key as fallback, and the one
// live instance.
#include "helpers/LocalizationSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/TypeBuilder.h"

#include <iterator>

namespace helpers {

engine::Ref<LocalizationSystem> LocalizationSystem::s_instance;

void LocalizationSystem::Reflect(engine::TypeBuilder<LocalizationSystem>& t) {
    t.Field("m_englishData", &LocalizationSystem::m_englishData)
        .Field("m_germanData", &LocalizationSystem::m_germanData);
}

// The first system to wake becomes the live one. A later one destroys its whole game object, not
// just this component, and returns before building any tables.
void LocalizationSystem::Awake() {
    LocalizationSystem* live = s_instance.Get();
    if (live && live != this) {
        engine::Destroy(&GetGameObject());
        return;
    }
    s_instance = this;
    // Only a root object is kept across scene loads; a parented system shares the fate of its
    // parent.
    if (!GetGameObject().Parent()) {
        engine::DontDestroyOnLoad(&GetGameObject());
    }
    Init();
}

void LocalizationSystem::Init() {
    AddLanguage(LocalizationLanguage::English, m_englishData.get());
    AddLanguage(LocalizationLanguage::German, m_germanData.get());
}

void LocalizationSystem::AddLanguage(LocalizationLanguage language, const LocalizationData* data) {
    // A negative value turns into a huge unsigned number, so this one comparison rejects both ends
    // of the range.
    const auto index = static_cast<size_t>(language);
    if (index >= kLanguageCount) {
        return;
    }
    Table table;
    if (data) {
        table.reserve(data->localizedStrings.size());
        for (const LocalizedString& entry : data->localizedStrings) {
            // emplace leaves an existing key alone, so for "a" = "1" followed by "a" = "2" the
            // text stays "1".
            table.emplace(entry.key, entry.value);
        }
    }
    // The map is built aside and moved in whole, which drops the earlier entries even when data is
    // null.
    m_tables[index] = std::move(table);
}

const LocalizationSystem::Table* LocalizationSystem::TableOf(LocalizationLanguage language) const {
    const auto index = static_cast<size_t>(language);
    return index < kLanguageCount ? &m_tables[index] : nullptr;
}

// Writes result on every path. No live system, an unknown language, a missing key and an empty
// text all fall through to the key, so untranslated text shows up on screen as its key.
void LocalizationSystem::FindLocalizedString(LocalizationLanguage language, std::string_view key,
                                             std::string& result) {
    if (const LocalizationSystem* live = s_instance.Get()) {
        if (const Table* table = live->TableOf(language)) {
            const auto it = table->find(key);
            if (it != table->end() && !it->second.empty()) {
                result = it->second;
                return;
            }
        }
    }
    result = key;
}

// Asks for the language on each call, so a switch shows in the next lookup, but strings already
// handed out keep their old text.
std::string LocalizationSystem::GetString(std::string_view key) {
    std::string result;
    FindLocalizedString(Language(), key, result);
    return result;
}

std::string LocalizationSystem::GetStringEnglish(std::string_view key) {
    std::string result;
    FindLocalizedString(LocalizationLanguage::English, key, result);
    return result;
}

LocalizationLanguage LocalizationSystem::Language() {
    const LocalizationSystem* live = s_instance.Get();
    return live ? live->m_currentLanguage : LocalizationLanguage::English;
}

// The value is stored unchecked; one outside the known languages has no table, so lookups then
// return their keys.
void LocalizationSystem::SetLanguage(LocalizationLanguage language) {
    if (LocalizationSystem* live = s_instance.Get()) {
        live->m_currentLanguage = language;
    }
}

namespace {

struct LanguageNames {
    const char* name;
    const char* shortName;
};

/// By language, in the order of LocalizationLanguage.
constexpr LanguageNames kLanguageNames[] = {
    {"English", "ENG"},
    {"Deutsch", "DE"},
};
// A language added to the enum without a row here stops the build. It also needs its own
// AddLanguage call in Init, which nothing checks.
static_assert(std::size(kLanguageNames) == static_cast<size_t>(LocalizationLanguage::Count));

/// The names of a known language, or null.
const LanguageNames* NamesOf(LocalizationLanguage language) {
    // Relies on the enum values running from 0 without gaps, as they index the rows directly.
    const auto index = static_cast<size_t>(language);
    return index < std::size(kLanguageNames) ? &kLanguageNames[index] : nullptr;
}

} // namespace

// The pointer refers to a string literal, so it stays valid and must not be freed.
const char* LocalizationSystem::GetLanguageName(LocalizationLanguage language) {
    const LanguageNames* names = NamesOf(language);
    return names ? names->name : nullptr;
}

const char* LocalizationSystem::GetLanguageShortName(LocalizationLanguage language) {
    const LanguageNames* names = NamesOf(language);
    return names ? names->shortName : nullptr;
}

} // namespace helpers
