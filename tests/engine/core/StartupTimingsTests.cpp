// Start-up phase figures: nested phases take their time out of the outer one, the same phase
// nested in itself is counted once, and nothing is recorded after Finish until Reset.
#include "engine/core/StartupTimings.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using std::chrono::milliseconds;

namespace {

class StartupTimingsTest : public ::testing::Test {
protected:
    void SetUp() override { StartupTimings::Reset(); }
    void TearDown() override { StartupTimings::Reset(); }
};

TEST_F(StartupTimingsTest, NestedPhasesAreExclusive) {
    {
        StartupTimings::Scope frame(StartupPhase::FirstFrame);
        {
            StartupTimings::Scope content(StartupPhase::Content);
            {
                // The same phase inside itself: its time is counted once.
                StartupTimings::Scope nested(StartupPhase::Content);
                std::this_thread::sleep_for(milliseconds(4));
            }
            std::this_thread::sleep_for(milliseconds(4));
        }
    }
    const double content = StartupTimings::Milliseconds(StartupPhase::Content);
    const double frame = StartupTimings::Milliseconds(StartupPhase::FirstFrame);
    EXPECT_GE(content, 8.0);
    // The outer phase did nothing of its own but open the inner one.
    EXPECT_LT(frame, content);
    EXPECT_GE(frame, 0.0);
    EXPECT_EQ(StartupTimings::Milliseconds(StartupPhase::Shaders), 0.0);
}

TEST_F(StartupTimingsTest, FinishStopsRecordingUntilReset) {
    StartupTimings::Add(StartupPhase::Audio, milliseconds(3));
    StartupTimings::Add(StartupPhase::Audio, milliseconds(2));
    EXPECT_DOUBLE_EQ(StartupTimings::Milliseconds(StartupPhase::Audio), 5.0);
    StartupTimings::Finish();
    EXPECT_FALSE(StartupTimings::IsRecording());
    StartupTimings::Add(StartupPhase::Audio, milliseconds(7));
    {
        StartupTimings::Scope late(StartupPhase::Fonts);
        std::this_thread::sleep_for(milliseconds(1));
    }
    EXPECT_DOUBLE_EQ(StartupTimings::Milliseconds(StartupPhase::Audio), 5.0);
    EXPECT_EQ(StartupTimings::Milliseconds(StartupPhase::Fonts), 0.0);
    StartupTimings::Reset();
    EXPECT_TRUE(StartupTimings::IsRecording());
    EXPECT_EQ(StartupTimings::Milliseconds(StartupPhase::Audio), 0.0);
}

TEST_F(StartupTimingsTest, EveryPhaseHasAName) {
    for (int p = 0; p < int(StartupPhase::Count); ++p) {
        SCOPED_TRACE(p);
        EXPECT_STRNE(ToString(static_cast<StartupPhase>(p)), "?");
    }
}

} // namespace
