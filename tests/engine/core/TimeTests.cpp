// Frame time, fixed steps and the time scale.
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {

// Drives the engine with frames of chosen length and checks how real time turns into scaled time
// and fixed steps. A counting component, added to an object in the running engine, records the
// callbacks, and the tests compare its counts with the Time values. The counter belongs to one
// engine, so a test that creates another engine must add a new counter before running frames.
class StepCounter : public Behaviour {
    ENGINE_COMPONENT(StepCounter, Behaviour)
public:
    void FixedUpdate() override {
        ++fixedSteps;
        // Inside a fixed step DeltaTime gives the step length, not the frame length, so this
        // should read 0.02 for every frame length tried.
        fixedDeltaSeen = Time::DeltaTime();
    }
    void Update() override { ++updates; }
    int fixedSteps = 0;
    int updates = 0;
    float fixedDeltaSeen = 0.f;
};

class TimeTest : public EngineFixture {
protected:
    StepCounter* counter = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        counter = GameObject::Create("counter")->AddComponent<StepCounter>();
    }
};

TEST_F(TimeTest, FixedStepsPerFrameFollowTheFrameLength) {
    struct Case {
        double frame;
        int frames;
        int expectedSteps;
    };
    // Steps are the accumulated time divided by 0.02: four frames of 0.05 s make 0.2 s and 10
    // steps, while the stall counts as 0.333 s, which holds 16 whole steps.
    const Case cases[] = {
        {0.01, 10, 5},  // short frames: a step every other frame
        {0.02, 10, 10}, // one step a frame
        {0.05, 4, 10},  // long frames: 2 or 3 steps a frame
        {1.0, 1, 16},   // a stall: bounded by the maximum delta (1/3 s)
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps leftover time and step counts of the previous case out
        // of this one.
        CreateEngine({});
        counter = GameObject::Create("counter")->AddComponent<StepCounter>();
        Frames(c.frames, c.frame);
        EXPECT_EQ(counter->fixedSteps, c.expectedSteps) << "frames of " << c.frame << " s";
        EXPECT_FLOAT_EQ(counter->fixedDeltaSeen, 0.02f);
    }
}

TEST_F(TimeTest, TimeScaleZeroFreezesScaledTimeAndFixedStepsButNotUnscaledTime) {
    Frames(10, 0.02);
    const float scaledBefore = Time::ScaledTime();
    const int stepsBefore = counter->fixedSteps;
    Time::SetTimeScale(0.f);
    Frames(30, 0.02);
    EXPECT_FLOAT_EQ(Time::ScaledTime(), scaledBefore);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.f);
    EXPECT_EQ(counter->fixedSteps, stepsBefore);
    EXPECT_EQ(counter->updates, 40);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.02f, 1e-6);
    // 10 frames before the freeze and 30 during it, at 0.02 s each, make 0.8 s.
    EXPECT_NEAR(Time::UnscaledTime(), 0.8f, 1e-5);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.8f, 1e-5);
    EXPECT_EQ(Time::FrameCount(), 40);
}

TEST_F(TimeTest, TimeScaleStretchesGameTime) {
    Time::SetTimeScale(0.5f);
    Frames(20, 0.02); // 0.4 s real = 0.2 s game
    EXPECT_NEAR(Time::ScaledTime(), 0.2f, 1e-5);
    EXPECT_EQ(counter->fixedSteps, 10);
    // At half speed a 0.02 s game step takes 0.02 / 0.5 = 0.04 s of real time.
    EXPECT_FLOAT_EQ(Time::FixedUnscaledDeltaTime(), 0.04f);
}

TEST_F(TimeTest, MaximumDeltaCapsTheScaledDeltaWhateverTheTimeScale) {
    struct Case {
        float timeScale;
        double frame;
        float expectedDelta;
        int expectedSteps;
    };
    // The frame is scaled first and capped afterwards: 0.1 s at scale 3 gives 0.3 s and 15 steps,
    // while 2 s at scale 0.5 gives 1 s, cut to 1/3 s.
    const Case cases[] = {
        {1.f, 2.0, 1.f / 3.f, 16}, // a 2 s stall
        {3.f, 2.0, 1.f / 3.f, 16}, // fast time stalls no longer: the cap is on the scaled delta
        {3.f, 0.1, 0.3f, 15},      // under the cap, the scale applies in full
        {0.5f, 2.0, 1.f / 3.f, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", frame " << c.frame << " s");
        CreateEngine({});
        counter = GameObject::Create("counter")->AddComponent<StepCounter>();
        Time::SetTimeScale(c.timeScale);
        Frames(1, c.frame);
        EXPECT_NEAR(Time::DeltaTime(), c.expectedDelta, 1e-6);
        EXPECT_NEAR(Time::ScaledTime(), c.expectedDelta, 1e-6);
        // The cap leaves the unscaled delta alone, so a 2 s stall still reads as 2 s.
        EXPECT_NEAR(Time::UnscaledDeltaTime(), c.frame, 1e-6);
        EXPECT_EQ(counter->fixedSteps, c.expectedSteps);
    }
}

} // namespace
