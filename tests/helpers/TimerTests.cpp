// Timer: states, the strict elapse test, progress, and the time sources.
#include "EngineFixture.h"

#include "helpers/Timer.h"

#include "engine/core/Time.h"

using helpers::Timer;
using helpers::TimerState;
using testing_support::EngineFixture;

namespace {

// These tests step the engine clock and then call one of the timer's update methods by hand, since
// a Timer only notices time when it is updated. Update and UpdateUnscaled add the current frame's
// delta, whereas UpdateRealTime measures from the start of the timer. Elapsing is decided inside
// an update by comparing time spent with the duration, so calls that change either value show
// their effect on the state at the next update.
class TimerTest : public EngineFixture {
protected:
    /// One frame of dt seconds, then the timer's unscaled update (which sees exactly dt).
    void Advance(Timer& t, double dt) {
        // The frame has to come first, because the update reads the delta of the frame just run.
        Frames(1, dt);
        t.UpdateUnscaled();
    }
};

TEST_F(TimerTest, FreshAndStoppedTimersReportFullProgress) {
    Timer t;
    EXPECT_EQ(t.State(), TimerState::Disabled);
    EXPECT_FLOAT_EQ(t.Progress(), 1.f);
    t.Start(2.f);
    Advance(t, 0.5f);
    // 0.5 s of 2 s gives 0.25. After Stop the progress reads 1 although the time spent is still
    // 0.5 s, so progress depends on the state as well as on the two times.
    EXPECT_FLOAT_EQ(t.Progress(), 0.25f);
    t.Stop();
    EXPECT_FLOAT_EQ(t.Progress(), 1.f);
    EXPECT_FLOAT_EQ(t.TimeSpent(), 0.5f); // kept after Stop
    EXPECT_FLOAT_EQ(t.Duration(), 2.f);
}

TEST_F(TimerTest, ElapsesOnlyWhenTimeSpentIsStrictlyGreater) {
    struct Case {
        float duration;
        float delta;
        TimerState expected;
        float progress;
    };
    const Case cases[] = {
        {0.f, 0.016f, TimerState::Elapsed, 1.f}, // zero duration elapses on the first positive delta
        {0.f, 0.f, TimerState::Running, 1.f},    // ... but not on a zero delta (equality)
        {-1.f, 0.016f, TimerState::Elapsed, 0.f}, {1.f, 1.f, TimerState::Running, 1.f},
        {1.f, 1.0001f, TimerState::Elapsed, 1.f},
    };
    for (const Case& c : cases) {
        // Each case gets a new timer, so neither state nor time spent carries over from the
        // previous row.
        Timer t;
        t.Start(c.duration);
        if (c.duration < 0.f) {
            EXPECT_FLOAT_EQ(t.Progress(), 0.f); // negative duration: running progress is 0
        }
        Advance(t, c.delta);
        EXPECT_EQ(t.State(), c.expected) << "duration " << c.duration << " delta " << c.delta;
        EXPECT_FLOAT_EQ(t.Progress(), c.progress) << "duration " << c.duration << " delta " << c.delta;
    }
}

TEST_F(TimerTest, PauseAndUnpauseOnlyActOnTheirStates) {
    Timer t;
    t.Pause();
    EXPECT_EQ(t.State(), TimerState::Disabled);
    t.Start(1.f);
    // Unpause on a running timer changes nothing, just as Pause did on the disabled one above.
    t.Unpause();
    EXPECT_EQ(t.State(), TimerState::Running);
    Advance(t, 2.f);
    ASSERT_TRUE(t.Elapsed());
    // Pause also acts on an elapsed timer and hides that it has elapsed until it is unpaused and
    // updated again.
    t.Pause();
    EXPECT_FALSE(t.Elapsed());
    EXPECT_EQ(t.State(), TimerState::Paused);
    Advance(t, 1.f);
    EXPECT_FLOAT_EQ(t.TimeSpent(), 2.f); // paused: no accumulation
    t.Unpause();
    // Unpause goes back to Running, and the update then compares 2 s with 1 s again. Even a zero
    // delta is enough to elapse, because the total counts and not the step.
    Advance(t, 0.f); // time spent is still above the duration
    EXPECT_TRUE(t.Elapsed());
}

TEST_F(TimerTest, AddTimePostponesOrKeepsTheState) {
    Timer t;
    t.Start(1.f);
    Advance(t, 0.9f);
    // The timer may now run 2 s in all. The next steps bring it to 1.4 s, still running, and then
    // to 2.4 s, which is past the limit.
    t.AddTime(1.f);
    Advance(t, 0.5f);
    EXPECT_EQ(t.State(), TimerState::Running);
    Advance(t, 1.f);
    ASSERT_TRUE(t.Elapsed());
    // Adding time does not revive an elapsed timer by itself: the state is read here without
    // another update.
    t.AddTime(5.f);
    EXPECT_TRUE(t.Elapsed());
}

TEST_F(TimerTest, ScaledUpdatesFreezeAtTimeScaleZeroButUnscaledAndRealTimeRun) {
    Timer scaled, unscaled, real;
    scaled.Start(10.f);
    unscaled.Start(10.f);
    // The second argument starts the timer in real-time mode, which UpdateRealTime relies on.
    real.Start(10.f, true);
    engine::Time::SetTimeScale(0.f);
    // 30 frames of 0.1 s make 3 s. All three timers are updated in the same frames, so the
    // different totals come from their time sources alone.
    for (int i = 0; i < 30; ++i) {
        Frames(1, 0.1);
        scaled.Update();
        unscaled.UpdateUnscaled();
        real.UpdateRealTime();
    }
    EXPECT_FLOAT_EQ(scaled.TimeSpent(), 0.f);
    EXPECT_NEAR(unscaled.TimeSpent(), 3.f, 1e-4);
    EXPECT_NEAR(real.TimeSpent(), 3.f, 1e-4);
}

TEST_F(TimerTest, RealTimeCountsPausedIntervalsAgain) {
    Timer t;
    t.Start(10.f, true);
    Frames(10, 0.1);
    t.Pause();
    Frames(20, 0.1);
    t.UpdateRealTime(); // paused: ignored
    t.Unpause();
    // The first update that counts comes 30 frames after the start and reports all 3 s, including
    // the 2 s spent paused. A timer that adds up deltas would have left the pause out.
    t.UpdateRealTime();
    EXPECT_NEAR(t.TimeSpent(), 3.f, 1e-4);
}

} // namespace
