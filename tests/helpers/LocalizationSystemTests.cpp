// The localization system on a headless scene: lookups per language with the key as fallback, the
// one live instance, and the shipped English and German tables.
#include "testing/AssetOrNull.h"
#include "EngineFixture.h"

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "helpers/HelperTypes.h"
#include "helpers/LocalizationSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using helpers::LocalizationData;
using helpers::LocalizationLanguage;
using helpers::LocalizationSystem;

// Checks text lookup through the static calls of LocalizationSystem, which work on the one live
// instance and its current language. Most tests build small tables by hand and pass them to
// CreateSystem, which has them in place before the object becomes active. Lookups then go to the
// table of the chosen language and give back the key itself when that table has no usable text.
// Other tests cover which instance stays live across duplicates and scene loads, and the last one
// loads the shipped tables from content.
std::shared_ptr<LocalizationData> Table(std::vector<std::pair<std::string, std::string>> entries) {
    auto data = std::make_shared<LocalizationData>();
    for (auto& [key, value] : entries) {
        // The entries are appended to a list without merging, so a key given twice reaches the
        // system twice. Moving is fine because the vector was taken by value.
        data->localizedStrings.push_back({std::move(key), std::move(value)});
    }
    return data;
}

class LocalizationSystemTest : public testing_support::EngineFixture {
protected:
    /// A system whose tables are set before its creation steps run, as content sets them.
    LocalizationSystem* CreateSystem(std::shared_ptr<LocalizationData> english,
                                     std::shared_ptr<LocalizationData> german,
                                     engine::Transform* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create("Localization", parent);
        // On an inactive object the component's creation steps wait. Added to an active one, the
        // system would start before its tables are assigned.
        go->SetActive(false);
        auto* system = go->AddComponent<LocalizationSystem>();
        system->m_englishData = std::move(english);
        system->m_germanData = std::move(german);
        // The creation steps run here. If another system is already live, the new object marks
        // itself for destruction in this call, yet the returned pointer stays usable until the
        // frame ends.
        go->SetActive(true);
        return system;
    }

    // Each key covers one lookup case: "only_en" is absent from the German table, "empty_de" is
    // there with no text, and "dup" appears twice in the English one.
    LocalizationSystem* CreateDefaultSystem(engine::Transform* parent = nullptr) {
        return CreateSystem(Table({{"play", "Play"},
                                   {"only_en", "English only"},
                                   {"empty_de", "Empty in German"},
                                   {"dup", "first"},
                                   {"dup", "second"}}),
                            Table({{"play", "Spielen"}, {"empty_de", ""}}), parent);
    }
};

TEST_F(LocalizationSystemTest, LooksUpTheCurrentLanguageAndFallsBackToTheKeyOnly) {
    LocalizationSystem* system = CreateDefaultSystem();
    ASSERT_EQ(LocalizationSystem::Instance(), system);
    EXPECT_EQ(LocalizationSystem::Language(), LocalizationLanguage::English);

    struct Case {
        const char* key;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"play", "Play", "Spielen"},
        // Missing in German: the key, not the English text.
        {"only_en", "English only", "only_en"},
        // Empty in German: the key.
        {"empty_de", "Empty in German", "empty_de"},
        {"unknown", "unknown", "unknown"},
        {"", "", ""},
        // Duplicate keys keep the first entry.
        {"dup", "first", "dup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Set again on each pass, because the pass before it ended in German.
        LocalizationSystem::SetLanguage(LocalizationLanguage::English);
        EXPECT_EQ(LocalizationSystem::GetString(c.key), c.english);
        LocalizationSystem::SetLanguage(LocalizationLanguage::German);
        EXPECT_EQ(LocalizationSystem::Language(), LocalizationLanguage::German);
        EXPECT_EQ(LocalizationSystem::GetString(c.key), c.german);
        // German is current here, so this shows that GetStringEnglish does not depend on the
        // current language.
        EXPECT_EQ(LocalizationSystem::GetStringEnglish(c.key), c.english);

        // The old content shows that the output is overwritten even when nothing is found: for
        // "only_en" it becomes the key and does not stay "stale".
        std::string result = "stale";
        LocalizationSystem::FindLocalizedString(LocalizationLanguage::German, c.key, result);
        EXPECT_EQ(result, c.german);
    }

    // A value outside the known languages has no table: every key stays untranslated.
    LocalizationSystem::SetLanguage(LocalizationLanguage::Count);
    EXPECT_EQ(LocalizationSystem::GetString("play"), "play");
}

TEST_F(LocalizationSystemTest, LanguageNames) {
    EXPECT_STREQ(LocalizationSystem::GetLanguageName(LocalizationLanguage::English), "English");
    EXPECT_STREQ(LocalizationSystem::GetLanguageName(LocalizationLanguage::German), "Deutsch");
    // Names are plain C strings and an unknown language gives a null pointer, so callers must
    // check before building a std::string from the result.
    EXPECT_EQ(LocalizationSystem::GetLanguageName(LocalizationLanguage::Count), nullptr);
    EXPECT_STREQ(LocalizationSystem::GetLanguageShortName(LocalizationLanguage::English), "ENG");
    EXPECT_STREQ(LocalizationSystem::GetLanguageShortName(LocalizationLanguage::German), "DE");
    EXPECT_EQ(LocalizationSystem::GetLanguageShortName(static_cast<LocalizationLanguage>(7)), nullptr);
}

TEST_F(LocalizationSystemTest, ASecondSystemDestroysItselfAndTheFirstStaysLive) {
    LocalizationSystem* first = CreateDefaultSystem();
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    // Its texts differ from the first system's, so a lookup would give "Los" if the second had
    // taken over. "Spielen" below shows that both the tables and the chosen language of the first
    // are kept.
    LocalizationSystem* second = CreateSystem(Table({{"play", "Go"}}), Table({{"play", "Los"}}));
    engine::GameObject* secondObject = &second->GetGameObject();
    EXPECT_TRUE(secondObject->IsDestroyPending());
    EXPECT_EQ(LocalizationSystem::Instance(), first);
    EXPECT_EQ(LocalizationSystem::GetString("play"), "Spielen");

    Frames(1);
    // Both objects carry the same name, so Find can tell them apart only by which one is left
    // after the frame.
    EXPECT_EQ(engine::GameObject::Find("Localization"), &first->GetGameObject());
    EXPECT_EQ(LocalizationSystem::Instance(), first);
}

TEST_F(LocalizationSystemTest, ARootSystemSurvivesASceneLoadAndANestedOneDoesNot) {
    CreateDefaultSystem();
    // A system without a parent moves itself into the scene that scene loads leave alone.
    EXPECT_EQ(LocalizationSystem::Instance()->GetGameObject().GetScene(), &Engine().DontDestroyOnLoadScene());
    Engine().LoadScene(1);
    Frames(1);
    ASSERT_NE(LocalizationSystem::Instance(), nullptr);
    EXPECT_EQ(LocalizationSystem::GetStringEnglish("play"), "Play");

    // Starts again with a new engine. While the first system was live, the nested one would
    // destroy itself as a duplicate and the test would prove nothing about nesting.
    CreateEngine(engine::EngineConfig{});
    engine::GameObject* parent = engine::GameObject::Create("UI");
    // Under a parent the system stays in the parent's scene and is destroyed along with it.
    CreateDefaultSystem(&parent->GetTransform());
    Engine().LoadScene(1);
    Frames(1);
    EXPECT_EQ(LocalizationSystem::Instance(), nullptr);
}

TEST_F(LocalizationSystemTest, WithoutTablesOrALiveSystemKeysStayUntranslated) {
    EXPECT_EQ(LocalizationSystem::Instance(), nullptr);
    EXPECT_EQ(LocalizationSystem::GetString("play"), "play");
    // With no live system the request is dropped, not remembered, so the language still reads as
    // English.
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    EXPECT_EQ(LocalizationSystem::Language(), LocalizationLanguage::English);

    // A system without tables still becomes the live instance; its lookups find nothing and return
    // the key.
    CreateSystem(nullptr, nullptr);
    ASSERT_NE(LocalizationSystem::Instance(), nullptr);
    EXPECT_EQ(LocalizationSystem::GetString("play"), "play");
}

TEST_F(LocalizationSystemTest, AddLanguageReplacesTheLanguagesTable) {
    LocalizationSystem* system = CreateDefaultSystem();
    // AddLanguage takes a plain pointer, so this local keeps the table alive until the test ends.
    auto german = Table({{"play", "Los"}});
    system->AddLanguage(LocalizationLanguage::German, german.get());
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    EXPECT_EQ(LocalizationSystem::GetString("play"), "Los");
    EXPECT_EQ(LocalizationSystem::GetString("empty_de"), "empty_de");
    EXPECT_EQ(LocalizationSystem::GetStringEnglish("play"), "Play");

    // Init builds the lookups again from the tables assigned to the system, which discards the one
    // given to AddLanguage. The language stays German, so "play" changes from "Los" back to
    // "Spielen".
    system->Init();
    EXPECT_EQ(LocalizationSystem::GetString("play"), "Spielen");
}

TEST_F(LocalizationSystemTest, ShippedTablesLoadAndTranslateEveryKey) {
    helpers::RegisterHelperTypes();
    // The asset paths below are relative to this root, so it has to be set before the first Load.
    engine::Assets::SetRoot(HOLDRUN_CONTENT_DIR);
    auto english = testing_support::AssetOrNull(
        engine::Assets::Load<LocalizationData>("localization/English.asset.json"));
    auto german = testing_support::AssetOrNull(
        engine::Assets::Load<LocalizationData>("localization/German.asset.json"));
    // Load errors are reported before the null checks, so a failed load shows its cause and not
    // just a missing table.
    for (const auto& e : engine::Assets::TakeErrors()) {
        ADD_FAILURE() << e.ToString();
    }
    ASSERT_TRUE(english);
    ASSERT_TRUE(german);
    // Two empty tables would have equal key sets and pass the comparison below.
    ASSERT_FALSE(english->localizedStrings.empty());

    // Collects the keys and checks each entry on the way, since a set alone would swallow
    // duplicates. An empty value counts as a failure because lookups would show the key in its
    // place. The checks are EXPECT and not ASSERT, as ASSERT returns without a value and cannot be
    // used in a lambda that returns one.
    const auto keysOf = [](const LocalizationData& data) {
        std::set<std::string> keys;
        for (const auto& entry : data.localizedStrings) {
            EXPECT_TRUE(keys.insert(entry.key).second) << "duplicate key " << entry.key;
            EXPECT_FALSE(entry.value.empty()) << entry.key;
        }
        return keys;
    };
    // Equal sets mean that a key missing from either language fails the test.
    EXPECT_EQ(keysOf(*english), keysOf(*german));

    CreateSystem(english, german);
    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    EXPECT_EQ(LocalizationSystem::GetString("settings"), "Einstellungen");
    EXPECT_EQ(LocalizationSystem::GetStringEnglish("settings"), "Settings");
}

} // namespace
