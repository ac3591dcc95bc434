// Localized labels: the current language's text on every enabling, the designed text kept without
// a live localization system or for a key the tables lack.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "helpers/LocalizationSystem.h"
#include "helpers/ui/UILocalizedText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using helpers::LocalizationData;
using helpers::LocalizationLanguage;
using helpers::LocalizationSystem;
using helpers::UILocalizedText;

namespace {

// Builds labels and a localization system with small tables. Labels pick up their text when they
// are enabled, so a test that wants translations creates the system before its labels.
class LocalizedTextTest : public testing_support::EngineFixture {
protected:
    // The object is inactive until the designed text and the key are set, so the first enabling
    // already finds both.
    Text* Label(const std::string& key, const std::string& designed) {
        GameObject* go = GameObject::Create("Label");
        go->SetActive(false);
        go->AddComponent<RectTransform>();
        auto* text = go->AddComponent<Text>();
        text->SetText(designed);
        go->AddComponent<UILocalizedText>()->m_key = key;
        go->SetActive(true);
        return text;
    }
    // "accept" is in both tables and "only_en" in the English one alone, which gives the tests a
    // key that German lacks. The tables are assigned before the object is activated.
    void CreateSystem() {
        auto english = std::make_shared<LocalizationData>();
        english->localizedStrings = {{"accept", "Accept"}, {"only_en", "English only"}};
        auto german = std::make_shared<LocalizationData>();
        german->localizedStrings = {{"accept", "Akzeptieren"}};
        GameObject* go = GameObject::Create("Localization");
        go->SetActive(false);
        auto* system = go->AddComponent<LocalizationSystem>();
        system->m_englishData = english;
        system->m_germanData = german;
        go->SetActive(true);
    }
};

} // namespace

TEST_F(LocalizedTextTest, WithoutALiveSystemTheDesignedTextStays) {
    // Guards the premise: an instance still alive here would make the next check meaningless.
    ASSERT_EQ(LocalizationSystem::Instance(), nullptr);
    EXPECT_EQ(Label("accept", "Accept!")->GetText(), "Accept!");
}

TEST_F(LocalizedTextTest, EveryEnablingShowsTheCurrentLanguage) {
    CreateSystem();
    Text* accept = Label("accept", "designed");
    Text* missing = Label("no_such_key", "designed");
    Text* englishOnly = Label("only_en", "designed");
    EXPECT_EQ(accept->GetText(), "Accept");
    EXPECT_EQ(missing->GetText(), "designed") << "not the key itself";

    LocalizationSystem::SetLanguage(LocalizationLanguage::German);
    EXPECT_EQ(accept->GetText(), "Accept") << "nothing is translated again by itself";
    // Switching each label off and on is what makes it look up its key again after the language
    // change.
    for (Text* label : {accept, missing, englishOnly}) {
        label->GetGameObject().SetActive(false);
        label->GetGameObject().SetActive(true);
    }
    EXPECT_EQ(accept->GetText(), "Akzeptieren");
    EXPECT_EQ(missing->GetText(), "designed");
    EXPECT_EQ(englishOnly->GetText(), "English only") << "no German text: the one shown stays";
    // The language is set through a static call, so it is put back to English for the tests that
    // follow.
    LocalizationSystem::SetLanguage(LocalizationLanguage::English);
}
