// TimeScaleManager: counted pause, physics step proportional to the time scale, slow-motion runs that
// follow a curve, hold at its lowest value and are released by the standing request.
#include "EngineFixture.h"

#include "helpers/TimeScaleManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <vector>

using engine::AnimationCurve;
using engine::Keyframe;
using engine::Time;
using helpers::TimeScaleManager;
using testing_support::EngineFixture;

namespace {

/// A piecewise-linear curve through (time, value) points.
AnimationCurve Polyline(std::vector<std::pair<float, float>> points) {
    AnimationCurve curve;
    for (size_t i = 0; i < points.size(); ++i) {
        Keyframe key;
        key.time = points[i].first;
        key.value = points[i].second;
        if (i > 0) {
            key.inTangent =
                (points[i].second - points[i - 1].second) / (points[i].first - points[i - 1].first);
        }
        if (i + 1 < points.size()) {
            key.outTangent =
                (points[i + 1].second - points[i].second) / (points[i + 1].first - points[i].first);
        }
        curve.AddKey(key);
    }
    return curve;
}

int s_pauses = 0;
int s_unpauses = 0;
void CountPause() {
    ++s_pauses;
}
void CountUnpause() {
    ++s_unpauses;
}

class TimeScaleManagerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TimeScaleManager::ResetStaticState();
        s_pauses = 0;
        s_unpauses = 0;
        TimeScaleManager::OnPause.Subscribe(&CountPause);
        TimeScaleManager::OnUnpause.Subscribe(&CountUnpause);
        manager = engine::GameObject::Create("TimeScale")->AddComponent<TimeScaleManager>();
        // Dips to 0.2 at the middle of the run and rises back to 1.
        manager->m_slowMotionTimeScaleCurves.push_back(Polyline({{0.f, 1.f}, {0.5f, 0.2f}, {1.f, 1.f}}));
    }
    void TearDown() override {
        TimeScaleManager::ResetStaticState();
        EngineFixture::TearDown();
    }

    TimeScaleManager* manager = nullptr;
};

TEST_F(TimeScaleManagerTest, PauseIsCountedAndFreezesSlowMotion) {
    TimeScaleManager::Unpause(); // without a pause: nothing
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    EXPECT_EQ(s_unpauses, 0);

    TimeScaleManager::Pause();
    TimeScaleManager::Pause();
    EXPECT_TRUE(TimeScaleManager::IsPaused());
    EXPECT_EQ(s_pauses, 1);

    // A standing request does nothing while paused, and no physics step runs.
    TimeScaleManager::SetSlowMotionEnabled(true, 0);
    const uint64_t steps = Engine().PhysicsStepCount();
    Frames(30);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.f);
    EXPECT_EQ(Engine().PhysicsStepCount(), steps);

    TimeScaleManager::Unpause();
    EXPECT_TRUE(TimeScaleManager::IsPaused()); // one pause still outstanding
    EXPECT_EQ(s_unpauses, 0);
    TimeScaleManager::Unpause();
    EXPECT_FALSE(TimeScaleManager::IsPaused());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    EXPECT_EQ(s_unpauses, 1);
    EXPECT_EQ(s_pauses, 1);

    Time::SetTimeScale(0.7f);
    TimeScaleManager::Unpause(); // count is 0 again: the time scale stays
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.7f);
    EXPECT_EQ(s_unpauses, 1);
}

TEST_F(TimeScaleManagerTest, PhysicsStepsPerRealSecondStayConstant) {
    Frames(1);
    const uint64_t start = Engine().PhysicsStepCount();
    Frames(60);
    const uint64_t atFullSpeed = Engine().PhysicsStepCount() - start;

    Time::SetTimeScale(0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.01f);
    const uint64_t slowStart = Engine().PhysicsStepCount();
    Frames(60);
    const uint64_t atHalfSpeed = Engine().PhysicsStepCount() - slowStart;
    EXPECT_NEAR(static_cast<double>(atFullSpeed), 50.0, 1.0);
    EXPECT_NEAR(static_cast<double>(atHalfSpeed), static_cast<double>(atFullSpeed), 1.0);
}

TEST_F(TimeScaleManagerTest, EnableRequestHoldsAtTheDipUntilDisabled) {
    TimeScaleManager::SetSlowMotionEnabled(true, 0);
    EXPECT_TRUE(TimeScaleManager::IsSlowMotionEnabled());
    Frames(15); // a quarter of the run: on the way down
    EXPECT_GT(Time::TimeScale(), 0.2f);
    EXPECT_LT(Time::TimeScale(), 0.8f);

    Frames(120); // past the dip and long after the run's end: held
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.2f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.2f * 0.02f);

    TimeScaleManager::SetSlowMotionEnabled(false, 0);
    EXPECT_FALSE(TimeScaleManager::IsSlowMotionEnabled());
    Frames(15); // released: the curve brings time back up
    EXPECT_GT(Time::TimeScale(), 0.3f);
    EXPECT_LT(Time::TimeScale(), 1.f);
    Frames(30);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    Frames(60); // the run is over and nothing starts another
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleManagerTest, FirstHalfOfARunNeverRisesThenFollowsTheCurve) {
    manager->m_slowMotionTimeScaleCurves[0] =
        Polyline({{0.f, 1.f}, {0.2f, 0.3f}, {0.4f, 0.8f}, {0.7f, 0.6f}, {1.f, 0.9f}});
    TimeScaleManager::StartSlowMotion(false, 0);
    std::vector<float> scales;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        scales.push_back(Time::TimeScale());
    }
    // scales[i] comes from progress i/60 (the timer advances after the curve is read).
    for (int i = 1; i <= 28; ++i) {
        EXPECT_LE(scales[i], scales[i - 1]) << "frame " << i;
    }
    EXPECT_NEAR(scales[28], 0.3f, 0.01f); // still the low point, although the curve is back above 0.7 here
    const float onCurve = manager->m_slowMotionTimeScaleCurves[0].Evaluate(48.f / 60.f);
    EXPECT_NEAR(scales[48], onCurve, 0.01f); // second half: the curve's own value, rising again
    EXPECT_GT(scales[48], 0.6f);
    Frames(2); // the run has ended without a hold
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    Frames(30);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
}

TEST_F(TimeScaleManagerTest, FirstValueOfARunComesFromThePreviousRunsCurve) {
    manager->m_slowMotionTimeScaleCurves[0] = AnimationCurve::Constant(0.f, 1.f, 0.4f);
    manager->m_slowMotionTimeScaleCurves.push_back(AnimationCurve::Constant(0.f, 1.f, 0.25f));
    TimeScaleManager::StartSlowMotion(false, 1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.4f);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.25f);
    TimeScaleManager::StartSlowMotion(false, 0); // a run is in progress: ignored
    Frames(1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.25f);
}

TEST_F(TimeScaleManagerTest, ACurveDownToZeroStillEndsOnUnscaledTime) {
    // At a standstill from 30 % to 60 % of the run.
    manager->m_slowMotionTimeScaleCurves[0] = Polyline({{0.f, 1.f}, {0.3f, 0.f}, {0.6f, 0.f}, {1.f, 1.f}});
    TimeScaleManager::StartSlowMotion(false, 0);
    Frames(31); // the middle of the run: time stands still
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.f);
    Frames(15); // the run goes on in real time and the curve brings time back
    EXPECT_GT(Time::TimeScale(), 0.3f);
    EXPECT_LT(Time::TimeScale(), 1.f);
    Frames(16);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleManagerTest, ADisableRequestReleasesAHoldAtZero) {
    manager->m_slowMotionTimeScaleCurves[0] = Polyline({{0.f, 1.f}, {0.5f, 0.f}, {1.f, 1.f}});
    TimeScaleManager::SetSlowMotionEnabled(true, 0);
    Frames(120);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.f);
    TimeScaleManager::SetSlowMotionEnabled(false, 0);
    Frames(15);
    EXPECT_GT(Time::TimeScale(), 0.3f);
    EXPECT_LT(Time::TimeScale(), 1.f);
    Frames(30);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleManagerTest, UnpauseGivesAHeldRunItsScaleBack) {
    TimeScaleManager::SetSlowMotionEnabled(true, 0);
    Frames(120);
    ASSERT_FLOAT_EQ(Time::TimeScale(), 0.2f);
    TimeScaleManager::Pause();
    TimeScaleManager::Pause();
    Frames(30);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.f);
    TimeScaleManager::Unpause();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.f); // one pause still outstanding
    TimeScaleManager::Unpause();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.2f);
    EXPECT_EQ(s_unpauses, 1);
    Frames(30); // still held, at the held speed
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.2f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.2f * 0.02f);

    TimeScaleManager::SetSlowMotionEnabled(false, 0);
    Frames(60);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    TimeScaleManager::Pause(); // no run in progress: back to normal speed
    TimeScaleManager::Unpause();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
}

TEST_F(TimeScaleManagerTest, APauseFreezesARunningRunWhereItWas) {
    TimeScaleManager::StartSlowMotion(false, 0);
    Frames(15);
    const float before = Time::TimeScale();
    ASSERT_LT(before, 0.8f);
    TimeScaleManager::Pause();
    Frames(120); // longer than the whole run: the pause holds its progress
    TimeScaleManager::Unpause();
    EXPECT_FLOAT_EQ(Time::TimeScale(), before);
    Frames(1);
    EXPECT_LT(Time::TimeScale(), before); // on down the curve from where it stopped
    Frames(60);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
}

TEST_F(TimeScaleManagerTest, UnknownCurveIndexLogsAnErrorAndRunsAtNormalSpeed) {
    TimeScaleManager::SetSlowMotionEnabled(true, 7);
    Frames(120);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "no slow-motion curve 7"));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleManagerTest, SecondManagerDestroysItselfAndLeavesTheFirstInCharge) {
    engine::Ref<engine::GameObject> second = engine::GameObject::Create("Second");
    second->AddComponent<TimeScaleManager>();
    EXPECT_EQ(TimeScaleManager::Instance(), manager);
    Frames(1);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_EQ(TimeScaleManager::Instance(), manager);
}

} // namespace
