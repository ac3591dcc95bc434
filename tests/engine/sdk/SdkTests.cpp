// The local SDKs: initialisation completes on a later frame, and every call lands as one JSON line.
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"

#include <nlohmann/json.hpp>

#include <sstream>

using namespace engine;
using testing_support::EngineFixture;

namespace {

class SdkTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Application::SetPersistentDataPath(m_dir.string());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Application::SetPersistentDataPath("");
    }
    static std::vector<nlohmann::ordered_json> Lines(const std::string& path) {
        std::string text;
        FileSystem::ReadText(path, text);
        std::vector<nlohmann::ordered_json> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(nlohmann::ordered_json::parse(line));
        }
        return lines;
    }
    testing_support::ScratchDir m_dir{"holdrun-sdk"};
};

TEST_F(SdkTest, SocialInitialisationCompletesOnALaterFrameAndEventsAreWrittenInOrder) {
    auto& social = Engine().AddSystem(std::make_unique<LocalSocialSdk>());
    bool completed = false;
    social.Init([&] { completed = true; });
    EXPECT_FALSE(social.IsInitialized());
    social.LogAppEvent("level_start", std::nullopt,
                       SdkParameters().Add("level_number", 1).Add("level_name", "Level_0"));
    Frames(1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(social.IsInitialized());
    social.ActivateApp();
    const auto lines = Lines(social.FilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "init");
    EXPECT_EQ(lines[1]["sdk"], "social");
    EXPECT_EQ(lines[1]["name"], "level_start");
    EXPECT_EQ(lines[1]["parameters"].dump(), R"({"level_number":1,"level_name":"Level_0"})");
    EXPECT_EQ(lines[2]["name"], "activate_app");
    EXPECT_TRUE(lines[1]["time"].is_string());
}

TEST_F(SdkTest, AnalyticsEventsWaitInTheBufferUntilSent) {
    LocalAnalyticsSdk analytics;
    analytics.ReportEvent("level_finish",
                          SdkParameters().Add("result", "win").Add("time", 12).Add("level_random", false));
    EXPECT_FALSE(FileSystem::Exists(analytics.FilePath()));
    EXPECT_EQ(analytics.BufferedCount(), 1u);
    analytics.SendBuffer();
    const auto lines = Lines(analytics.FilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["parameters"].dump(), R"({"result":"win","time":12,"level_random":false})");
    EXPECT_EQ(analytics.BufferedCount(), 0u);
}

} // namespace
