// The project checks of `holdrun check` and the host's refusal to start: a small project the game
// can run passes both, and each change that would leave the game without its scenes or levels, hung
// on its physics step or saving outside its data folder is reported by the check and (when it is a
// setting) refused by the host at start-up with the error logged.
#include "ScratchDir.h"

#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/GameHost.h"
#include "helpers/EventManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::ScratchDir;

class ProjectChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        helpers::EventManager::ResetForTests();
        game::GameHost::RegisterAllTypes();
        engine::Assets::SetRoot(m_content.string());
    }
    void TearDown() override {
        engine::Assets::ClearCache();
        engine::Assets::TakeErrors();
        helpers::EventManager::ResetForTests();
        engine::Application::SetPersistentDataPath("");
    }

    void Write(const std::string& path, const std::string& text) {
        const auto full = m_content / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    /// The project, with one setting's JSON text replaced when key is given; the game scene's level
    /// loader lists `levels`. Returns the settings file's text.
    std::string WriteProject(const std::string& key = "", const std::string& value = "",
                             const std::string& levels = R"(["Level.prefab.json"])") {
        const std::pair<std::string, std::string> defaults[] = {
            {"fixedTimestep", "0.02"},
            {"productName", "\"HoldRun\""},
            {"scenes", R"(["scenes/Boot.scene.json", "scenes/Game.scene.json"])"}};
        std::string settings = R"({"kind": "projectSettings")";
        for (const auto& [name, text] : defaults) {
            settings += ", \"" + name + "\": " + (name == key ? value : text);
        }
        settings += "}";
        Write("ProjectSettings.json", settings);
        Write("scenes/Boot.scene.json", R"({"kind": "scene", "roots": [{"name": "Boot"}]})");
        Write("scenes/Game.scene.json",
              R"({"kind": "scene", "roots": [{"name": "GameManager", "components": [
                  {"type": "ScenePrefabManager", "m_scenePrefabs": )" +
                  levels + "}]}]}");
        Write("Level.prefab.json", R"({"kind": "prefab", "root": {"name": "Level"}})");
        return settings;
    }
    static std::string Join(const std::vector<engine::ContentError>& problems) {
        std::string text;
        for (const engine::ContentError& p : problems) {
            text += p.ToString() + "\n";
        }
        return text;
    }
    bool Start() {
        game::GameHost host;
        game::GameHost::Options options;
        options.contentDir = m_content.string();
        options.dataDir = m_data.string();
        options.firstScene = 0;
        return host.Start(options);
    }

    ScratchDir m_content{"holdrun-project"};
    ScratchDir m_data{"holdrun-project-data"};
    engine::LogCapture m_log;
};

TEST_F(ProjectChecksTest, ARunnableProjectPassesAndStarts) {
    WriteProject();
    const std::vector<engine::ContentError> problems = engine::ContentCheck::Run();
    EXPECT_TRUE(problems.empty()) << Join(problems);
    EXPECT_TRUE(Start());
}

TEST_F(ProjectChecksTest, WhatTheGameCannotRunIsReportedAndRefused) {
    struct Case {
        std::string key;     // the setting changed, or "" for the level list
        std::string value;   // its JSON text (the level list's, for "")
        std::string at;      // the error is at this text of the settings file, or "" for a whole file
        std::string message; // from the position on
        bool refused;        // the host does not start
    };
    std::vector<Case> cases = {
        {"scenes", "[]", "",
         "ProjectSettings.json: the scene list has 0 scenes; the game needs its boot scene (build index 0) "
         "and its game scene (build index 1)",
         true},
        {"scenes", R"(["scenes/Boot.scene.json"])", "", "ProjectSettings.json: the scene list has 1 scene;",
         true},
        {"scenes", R"(["scenes/Boot.scene.json", "scenes/Gone.scene.json"])", "\"scenes/Gone",
         "the scene 'scenes/Gone.scene.json' does not exist", true},
        {"scenes", R"(["scenes/Boot.scene.json", "../Game.scene.json"])", "\"../Game",
         "a scene path is relative to the content folder and never leaves it", true},
        {"", "[]", "", "scenes/Game.scene.json: the ScenePrefabManager on 'GameManager' lists no level",
         false},
        {"", "[null]", "", "scenes/Game.scene.json: the ScenePrefabManager on 'GameManager' lists no level",
         false},
        {"fixedTimestep", "1e-9", "1e-9", "fixedTimestep must be from 0.001 to 0.1 seconds, not 1e-09", true},
        {"fixedTimestep", "0.5", "0.5", "fixedTimestep must be from 0.001 to 0.1 seconds, not 0.5", true},
    };
    for (const char* name : {"../escaped", "/abs/path", "a/b", "", "..", ".", "a\\\\b", "tab\\there"}) {
        const std::string value = std::string("\"") + name + "\"";
        cases.push_back(
            {"productName", value, value,
             "productName names the save folder: it must be a plain file name (not empty, \".\" or "
             "\"..\", without '/', '\\' or control characters), not " +
                 value,
             true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE((c.key.empty() ? "levels" : c.key) + " = " + c.value);
        engine::Assets::ClearCache();
        const std::string settings =
            c.key.empty() ? WriteProject("", "", c.value) : WriteProject(c.key, c.value);
        std::string expected = c.message;
        if (!c.at.empty()) {
            expected = "ProjectSettings.json:1:" + std::to_string(settings.find(c.at) + 1) + ": " + c.message;
        }
        const std::vector<engine::ContentError> problems = engine::ContentCheck::Run();
        ASSERT_EQ(problems.size(), 1u) << Join(problems);
        EXPECT_EQ(problems[0].ToString().substr(0, expected.size()), expected);
        m_log.Clear();
        EXPECT_EQ(Start(), !c.refused);
        EXPECT_EQ(m_log.Contains(engine::LogLevel::Error, "Cannot start"), c.refused);
    }
}

} // namespace
