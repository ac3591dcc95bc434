// The SDK logs in steady play allocate nothing: each line is written into a kept buffer, the
// parameters' slots and the logger's queue are reused.
#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"

#include <algorithm>
#include <string>

using namespace engine;
using app::AllocationCount;

namespace {

using SdkAllocationTest = testing_support::DataFolderEngineFixture;

TEST_F(SdkAllocationTest, EventsLoggedAndSentAllocateNothingOnceWarmedUp) {
    auto& social = Engine().AddSystem(std::make_unique<LocalSocialSdk>());
    social.Init([] {});
    Frames(1);
    LocalAnalyticsSdk analytics;
    // A level name longer than a short string's inline room, as real ones are.
    const std::string levelName = "Level_Desert_Canyon_Bridge_07";
    SdkParameters parameters;
    auto logEvents = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            parameters.Clear();
            parameters.Add("result", i % 2 ? "win" : "lose")
                .Add("time", i)
                .AddText("level_name", levelName)
                .Add("level_random", i % 3 == 0);
            social.LogAppEvent("level_finish", std::nullopt, parameters);
            analytics.ReportEvent("level_finish", parameters);
            analytics.ReportEvent("level_start", parameters);
            analytics.SendBuffer();
        }
    };
    logEvents(3);
    const uint64_t before = AllocationCount();
    logEvents(50);
    EXPECT_EQ(AllocationCount() - before, 0u);
    const Result<std::string> written = FileSystem::ReadText(analytics.FilePath());
    ASSERT_TRUE(written);
    EXPECT_EQ(std::count(written.Value().begin(), written.Value().end(), '\n'), 2 * 53);
}

} // namespace
