// The game's localized labels as content writes them: every key of a UILocalizedText in the UI
// templates is in the English and the German table, and the label's designed text is the English
// one, so the window reads the same before and without a language switch.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using Json = nlohmann::json;

Json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return Json::parse(in, nullptr, false);
}

std::map<std::string, std::string> Table(const std::string& language) {
    const Json table =
        ReadJson(std::filesystem::path(HOLDRUN_CONTENT_DIR) / "localization" / (language + ".asset.json"));
    std::map<std::string, std::string> out;
    for (const Json& entry : table.value("localizedStrings", Json::array())) {
        out[entry.value("key", "")] = entry.value("value", "");
    }
    return out;
}

/// Calls visit(designed text, key) for every node of the tree that has a localized label.
template <class Visit> void ForEachLocalizedLabel(const Json& node, const Visit& visit) {
    std::string text;
    std::string key;
    bool localized = false;
    for (const Json& component : node.value("components", Json::array())) {
        const std::string type = component.value("type", "");
        if (type == "Text") {
            text = component.value("m_text", "");
        } else if (type == "UILocalizedText") {
            key = component.value("m_key", "");
            localized = true;
        }
    }
    if (localized) {
        visit(text, key);
    }
    for (const Json& child : node.value("children", Json::array())) {
        ForEachLocalizedLabel(child, visit);
    }
}

} // namespace

TEST(LocalizedContent, EveryLabelKeyIsTranslatedAndShowsItsEnglishTextAsDesigned) {
    const auto english = Table("English");
    const auto german = Table("German");
    ASSERT_FALSE(english.empty());
    int labels = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(HOLDRUN_CONTENT_DIR) / "ui")) {
        if (file.path().string().find(".prefab.json") == std::string::npos) {
            continue;
        }
        const Json prefab = ReadJson(file.path());
        ASSERT_FALSE(prefab.is_discarded()) << file.path();
        ForEachLocalizedLabel(
            prefab.value("root", Json::object()), [&](const std::string& text, const std::string& key) {
                SCOPED_TRACE(file.path().filename().string() + ": " + key);
                ++labels;
                ASSERT_TRUE(english.count(key)) << "not in the English table";
                EXPECT_EQ(text, english.at(key)) << "the designed text differs from the English one";
                ASSERT_TRUE(german.count(key)) << "not in the German table";
                EXPECT_FALSE(german.at(key).empty());
            });
    }
    EXPECT_GT(labels, 20) << "the consent and settings windows are localized";
}
