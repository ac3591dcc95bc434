// LocalizationSystem: translates text keys into the current language from the English and German
// string tables. A missing or empty translation yields the key itself (there is no fallback to
// another language). The live system is reached through the static operations; the current
// language is not stored anywhere.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "helpers/LocalizationData.h"
#include "helpers/LocalizationLanguage.h"
#include "helpers/StringMap.h"

#include <array>
#include <string>
#include <string_view>

namespace helpers {

class LocalizationSystem : public engine::Behaviour {
    ENGINE_COMPONENT(LocalizationSystem, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LocalizationSystem>& t);

    /// Designer-set string tables, read on creation (and by Init).
    engine::AssetRef<LocalizationData> m_englishData;
    engine::AssetRef<LocalizationData> m_germanData;

    /// The live system, or null.
    static LocalizationSystem* Instance() { return s_instance.Get(); }

    /// The text of key in the current language, or key itself.
    static std::string GetString(std::string_view key);
    /// The English text of key, or key itself.
    static std::string GetStringEnglish(std::string_view key);
    /// result = the language's text for key when present and not empty; otherwise key. Without a
    /// live system every key stays untranslated.
    static void FindLocalizedString(LocalizationLanguage language, std::string_view key, std::string& result);

    /// The current language of the live system (English without one). Setting it without a live
    /// system does nothing.
    static LocalizationLanguage Language();
    static void SetLanguage(LocalizationLanguage language);

    /// "English", "Deutsch"; null for anything else.
    static const char* GetLanguageName(LocalizationLanguage language);
    /// "ENG", "DE"; null for anything else.
    static const char* GetLanguageShortName(LocalizationLanguage language);

    /// Builds the language's map from the table, entries in array order (the first of duplicate keys
    /// wins). Replaces an earlier map of that language; a null table gives an empty map.
    void AddLanguage(LocalizationLanguage language, const LocalizationData* data);
    /// Builds English and German again from the two tables, as creation does.
    void Init();

    void Awake() override;

private:
    using Table = StringMap<std::string>;
    static constexpr size_t kLanguageCount = static_cast<size_t>(LocalizationLanguage::Count);

    /// The table of a language, or null for a value outside the known languages.
    const Table* TableOf(LocalizationLanguage language) const;

    static engine::Ref<LocalizationSystem> s_instance;

    LocalizationLanguage m_currentLanguage = LocalizationLanguage::English;
    std::array<Table, kLanguageCount> m_tables;
};

} // namespace helpers
