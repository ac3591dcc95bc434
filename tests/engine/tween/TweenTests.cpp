// Transform tweens and sequences as timelines on a headless engine: shortest-way rotation, easing,
// ordering, time sources, target death, completion and handle lifetime.
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using testing_support::EngineFixture;

namespace {

// Runs tweens on an engine stepped frame by frame and checks where the targets are after a known
// time. A test starts a tween or sequence through the Tweens functions, keeps the returned handle,
// steps frames so that the tween system advances it, then reads the transform and asks the handle
// for its state. Nothing moves until frames are stepped, so the expected values follow from frame
// counts at 1/60 s. This empty component serves only as an object that a tween can be tied to.
class Tag : public Behaviour {
    ENGINE_COMPONENT(Tag, Behaviour)
};

class TweenTest : public EngineFixture {
protected:
    // The base set-up comes first because the system is added to the engine it provides. The
    // engine takes ownership of the system.
    void SetUp() override {
        EngineFixture::SetUp();
        m_system = &Engine().AddSystem(std::make_unique<TweenSystem>());
    }
    // The time scale is global state. A test that leaves it at 0 would freeze scaled tweens in the
    // tests after it.
    void TearDown() override {
        Time::SetTimeScale(1.f);
        EngineFixture::TearDown();
    }
    /// Frames of 1/60 s until `seconds` have passed (on the frame clock).
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // Not owned: the engine holds the system, and this pointer serves to ask how many tweens are
    // left.
    TweenSystem* m_system = nullptr;
};

TEST_F(TweenTest, LocalRotationTakesTheShortestWayThroughZero) {
    GameObject* go = GameObject::Create("door");
    go->GetTransform().SetLocalEulerAngles({0, 350, 0});
    const Quaternion start = go->GetTransform().LocalRotation();
    Tweens::LocalRotate(go->GetTransform(), {0, 10, 0}, 1.f).SetEase(Ease::Linear);

    float largestTurn = 0.f;
    // The turn from 350 to 10 is 20 degrees over 60 frames, a third of a degree each: 355 after 15
    // frames, 0 after 30 and 10 after 60.
    for (int frame = 1; frame <= 60; ++frame) {
        Frames(1);
        // Tracks the largest distance from the start over all frames, since the end value alone
        // would be the same for either direction.
        largestTurn = std::max(largestTurn, Quat::Angle(start, go->GetTransform().LocalRotation()));
        if (frame == 15) {
            EXPECT_NEAR(go->GetTransform().LocalEulerAngles().y, 355.f, 0.05f);
        }
        if (frame == 30) {
            // Compared as rotations because the angle here may read as either just under 360 or
            // just over 0.
            EXPECT_LT(Quat::Angle(go->GetTransform().LocalRotation(), Quat::Identity()), 0.05f);
        }
    }
    EXPECT_LE(largestTurn, 20.01f); // never the long way round (340°)
    EXPECT_NEAR(go->GetTransform().LocalEulerAngles().y, 10.f, 1e-3f);
}

TEST_F(TweenTest, DefaultEasingIsOutQuadAndEasesHaveTheirShapeAtTheMidpoint) {
    GameObject* go = GameObject::Create("mover");
    // No ease is set, so the position shows which one a tween gets by default.
    const Tween tween = Tweens::LocalMove(go->GetTransform(), {1, 0, 0}, 1.f);
    Seconds(0.5);
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, 0.75f, 1e-4f); // out-quad: 1 - (1 - 0.5)^2
    EXPECT_TRUE(tween.IsPlaying());

    struct Case {
        Ease ease;
        float atHalf;
    };
    // The values follow from the formulas at 0.5: cubic in is 0.5^3 = 0.125 and cubic out is 1 -
    // 0.125, while sine in is 1 - cos 45° and sine out is sin 45°.
    const Case cases[] = {{Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},
                          {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f},
                          {Ease::InSine, 0.29289f}, {Ease::OutSine, 0.70711f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-4f) << static_cast<int>(c.ease);
    }
    // Every curve starts exactly at 0 and ends exactly at 1, tweeny's near-misses included.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        // Compared without tolerance, so that a tween lands on exactly its end value. The loop
        // relies on the eases being numbered from 0 without gaps up to the last one named in its
        // condition.
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 0.f), 0.f) << e;
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 1.f), 1.f) << e;
    }
}

TEST_F(TweenTest, SequencePlaysEntriesInOrderAndEachStartsFromWhereThePreviousLeft) {
    GameObject* go = GameObject::Create("pulse");
    std::vector<std::string> events;
    Sequence seq = Tweens::CreateSequence();
    // The timeline is: first scale from 0 to 0.5, callback at 0.5, second scale from 0.5 to 1. The
    // joined move starts together with the second scale and ends at 0.75, so it adds nothing to
    // the total.
    seq.Append(Tweens::Scale(go->GetTransform(), 2.f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { events.push_back("middle"); })
        .Append(Tweens::Scale(go->GetTransform(), 1.f, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::LocalMove(go->GetTransform(), {0, 3, 0}, 0.25f).SetEase(Ease::Linear))
        .OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);

    Seconds(0.25);
    EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.5f, 1e-4f);
    EXPECT_EQ(go->GetTransform().LocalPosition().y, 0.f); // the joined move waits for its entry
    EXPECT_TRUE(events.empty());

    Seconds(0.5); // t = 0.75: the second scale started from 2, not from the original 1
    // Half way from 2 down to 1. Had the start value been taken when the tween was created, it
    // would be 1 and the scale would read 1 here.
    EXPECT_NEAR(go->GetTransform().LocalScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(go->GetTransform().LocalPosition().y, 3.f, 1e-4f);
    EXPECT_EQ(events, (std::vector<std::string>{"middle"}));

    Seconds(0.5);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().x, 1.f);
    EXPECT_EQ(events, (std::vector<std::string>{"middle", "done"}));
    // A finished sequence is removed by default, so its handle goes inactive without a Kill.
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(m_system->ActiveCount(), 0u); // its tweens went with it
}

TEST_F(TweenTest, UnscaledTweensAndPausedSequencesRunUnderATimeScaleOfZero) {
    GameObject* scaled = GameObject::Create("scaled");
    GameObject* real = GameObject::Create("real");
    GameObject* pulse = GameObject::Create("pulse");
    Tweens::LocalMove(scaled->GetTransform(), {1, 0, 0}, 0.5f);
    // SetUpdate(true) puts the tween on unscaled time, the only difference from the one above.
    Tweens::LocalMove(real->GetTransform(), {1, 0, 0}, 0.5f).SetUpdate(true);

    // A pulse built paused on unscaled time, played later: 0.05 + 0.05 s.
    Sequence seq = Tweens::CreateSequence(true).SetUpdate(true);
    seq.Append(Tweens::Scale(pulse->GetTransform(), 1.2f, 0.05f))
        .Append(Tweens::Scale(pulse->GetTransform(), 1.f, 0.05f));
    Time::SetTimeScale(0.f);
    // This counts frames and not scaled time, so 30 frames pass although the scale is 0.
    Seconds(0.5);
    EXPECT_EQ(scaled->GetTransform().LocalPosition().x, 0.f);
    EXPECT_FLOAT_EQ(real->GetTransform().LocalPosition().x, 1.f);
    EXPECT_EQ(pulse->GetTransform().LocalScale().x, 1.f);
    // Paused is not dead: the handle stays active and the sequence can still be played.
    EXPECT_TRUE(seq.IsActive());
    EXPECT_FALSE(seq.IsPlaying());

    seq.Play();
    // 4 / 60 s is about 0.017 s into the second tween, between 1.2 and 1.
    Frames(4); // 0.067 s: past the peak, on the way back
    EXPECT_GT(pulse->GetTransform().LocalScale().x, 1.f);
    EXPECT_LT(pulse->GetTransform().LocalScale().x, 1.2f);
    // Seven frames make 0.117 s, past the total of 0.1.
    Frames(3);
    EXPECT_FLOAT_EQ(pulse->GetTransform().LocalScale().x, 1.f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, ATweenDiesQuietlyWithItsTarget) {
    GameObject* go = GameObject::Create("doomed");
    int completions = 0;
    int sets = 0;
    const Tween move = Tweens::Move(go->GetTransform(), {5, 0, 0}, 1.f).OnComplete([&] { ++completions; });
    auto* tag = go->AddComponent<Tag>();
    // This tween works through a getter and a setter and names no object by itself. SetTarget is
    // what ties its life to the component.
    const Tween custom =
        Tweens::To([] { return 0.f; }, [&](float) { ++sets; }, 1.f, 1.f).SetTarget(tag).OnComplete([&] {
            ++completions;
        });
    // Paused, and kept after completing: neither advances, both die with their targets too.
    GameObject* other = GameObject::Create("other");
    const Tween paused = Tweens::Scale(other->GetTransform(), 2.f, 1.f);
    paused.Pause();
    const Tween kept = Tweens::LocalMove(other->GetTransform(), {1, 0, 0}, 0.1f).SetAutoKill(false);
    Seconds(0.25);
    EXPECT_GT(sets, 0);
    EXPECT_TRUE(kept.IsComplete());
    Destroy(other);
    Destroy(go);
    Frames(1); // destroyed at the end of this frame; the tweens still ran in it
    // Taken after the frame in which the objects die, because the setter may still run during it;
    // from then on the count must stand still.
    const int setsBefore = sets;
    Seconds(1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(custom.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_FALSE(kept.IsActive());
    EXPECT_EQ(sets, setsBefore);
    // Dying with a target is not completing, so no OnComplete runs.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(m_system->ActiveCount(), 0u);
}

TEST_F(TweenTest, OnCompleteRunsOnceAndMayStartOrKillTweens) {
    GameObject* go = GameObject::Create("go");
    int completions = 0;
    // Durations a little under whole frames, so that sums of frame times never fall just short.
    Tween kept = Tweens::LocalMove(go->GetTransform(), {1, 0, 0}, 0.19f).SetAutoKill(false).OnComplete([&] {
        ++completions;
        // Chaining from the callback: the next tween begins with the next frame.
        Tweens::LocalMove(go->GetTransform(), {1, 2, 0}, 0.2f).SetEase(Ease::Linear);
    });
    // 12 frames reach past 0.19 s. Without auto-kill the tween then stays active but complete,
    // until it is killed by hand.
    Seconds(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(kept.IsActive());
    EXPECT_TRUE(kept.IsComplete());
    EXPECT_FALSE(kept.IsPlaying());
    Seconds(0.1); // the chained tween is half way
    // The chained move goes from y 0 to 2 in 0.2 s, so 6 frames give 1.
    EXPECT_NEAR(go->GetTransform().LocalPosition().y, 1.f, 1e-3f);
    // Enough further time to show that a completed tween that is kept does not complete again.
    Seconds(1);
    EXPECT_EQ(completions, 1);
    kept.Kill();
    EXPECT_FALSE(kept.IsActive());

    // A tween that kills itself from its own callback.
    Tween self;
    // The callback captures the handle by reference, so it sees the value assigned here; it first
    // runs in a later frame, when the assignment is done. Auto-kill is off so that the end of the
    // tween comes from the callback alone.
    self = Tweens::Scale(go->GetTransform(), 3.f, 0.09f).SetAutoKill(false).OnComplete([&] {
        ++completions;
        self.Kill();
    });
    Seconds(0.5);
    // One completion from the first tween and one from this one.
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().x, 3.f);
}

TEST_F(TweenTest, HandlesNeverReachAnotherTweenAfterTheirsIsGone) {
    GameObject* go = GameObject::Create("go");
    Tween old = Tweens::LocalMove(go->GetTransform(), {1, 0, 0}, 1.f);
    old.Kill();
    EXPECT_FALSE(old.IsActive());
    Frames(1); // the slot is reused from here on
    const Tween fresh = Tweens::LocalMove(go->GetTransform(), {0, 1, 0}, 0.5f);
    // If the old handle matched by slot alone, this would pause the new tween and the next line
    // would finish it at once.
    old.Pause();
    old.Kill(true);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    Seconds(0.5);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalPosition().y, 1.f);
    // The first move was killed before any frame ran, so x was never written.
    EXPECT_EQ(go->GetTransform().LocalPosition().x, 0.f);
    EXPECT_FALSE(Tween().IsActive());
}

TEST_F(TweenTest, KillCompleteDelayAndLongDurations) {
    GameObject* go = GameObject::Create("go");
    int completions = 0;
    Tween jump = Tweens::LocalMove(go->GetTransform(), {0, 4, 0}, 1.f).OnComplete([&] { ++completions; });
    Seconds(0.1);
    // Killing with true first completes the tween: it jumps from its early position to the end
    // value and runs OnComplete once.
    jump.Kill(true);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalPosition().y, 4.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(jump.IsActive());

    const Tween delayed =
        Tweens::LocalMove(go->GetTransform(), {2, 4, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    // Still inside the delay of 0.5 s, so nothing is written yet.
    Seconds(0.4);
    EXPECT_EQ(go->GetTransform().LocalPosition().x, 0.f);
    // 24 + 21 frames make 0.75 s. Minus the delay, that is half of the 0.5 s move from 0 to 2,
    // hence 1.
    Seconds(0.35); // 0.25 s into the move
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, 1.f, 0.02f);
    // Kills by object and returns how many tweens that ended. The earlier jump is already gone,
    // which leaves one.
    EXPECT_EQ(Tweens::Kill(*go), 1);
    EXPECT_FALSE(delayed.IsActive());

    // 100 s: far beyond the 65 s a tweeny segment can hold.
    GameObject* slow = GameObject::Create("slow");
    Tweens::LocalMove(slow->GetTransform(), {100, 0, 0}, 100.f).SetEase(Ease::Linear);
    // 2100 frames of 1/30 s are 70 s, and the linear move covers one unit per second.
    Frames(70 * 30, 1.0 / 30.0);
    EXPECT_NEAR(slow->GetTransform().LocalPosition().x, 70.f, 0.05f);
}

class StartsTweenInUpdate : public Behaviour {
    ENGINE_COMPONENT(StartsTweenInUpdate, Behaviour)
public:
    void Update() override {
        // Without the flag each frame would start another tween on the same position.
        if (!started) {
            started = true;
            Tweens::LocalMove(GetTransform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear);
        }
    }
    bool started = false;
};

TEST_F(TweenTest, ATweenStartedDuringAFrameBeginsWithTheNextFrame) {
    GameObject* go = GameObject::Create("go");
    go->AddComponent<StartsTweenInUpdate>();
    Frames(1);
    EXPECT_EQ(go->GetTransform().LocalPosition().x, 0.f);
    Frames(6);
    // Six frames give 0.1. Counting the frame in which the tween was started would give 7 / 60,
    // about 0.117.
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, 0.1f, 1e-4f);
}

TEST_F(TweenTest, SequencesRefuseChangesOnceStartedAndBadEntries) {
    GameObject* go = GameObject::Create("go");
    Sequence seq = Tweens::CreateSequence();
    const Tween inner = Tweens::Scale(go->GetTransform(), 2.f, 0.5f);
    seq.Append(inner);
    seq.Append(inner); // already in it
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "already belongs to a sequence"));
    seq.Append(seq);
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "cannot contain itself"));
    // Refused entries leave the duration alone; adding the tween twice would have made it 1.
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    inner.Pause(); // the sequence controls its tweens
    // The first frame starts the sequence, and from then on its list of entries is fixed.
    Frames(1);
    seq.AppendInterval(1.f);
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "already started"));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    // The earlier Pause on the inner tween had no effect, as the sequence advances it.
    EXPECT_TRUE(inner.IsPlaying());
    EXPECT_GT(go->GetTransform().LocalScale().x, 1.f);
}

// Uses no fixture because the fixture adds the very system that has to be absent here. The log
// capture is declared before the engine so that it is in place first and outlives it.
TEST(TweenWithoutSystem, StartingATweenLogsAnErrorAndGivesAnInactiveHandle) {
    LogCapture log;
    engine::Engine engine;
    GameObject* go = GameObject::Create("go");
    // SetEase is called on the inactive handle on purpose: chained setters have to tolerate it.
    const Tween tween = Tweens::Move(go->GetTransform(), {1, 0, 0}, 1.f).SetEase(Ease::Linear);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no TweenSystem"));
    engine.StepFrames(60);
    EXPECT_EQ(go->GetTransform().LocalPosition().x, 0.f);
}

} // namespace
