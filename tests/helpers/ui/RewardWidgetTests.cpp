// The reward widgets on a headless canvas: the currency counter's wait, count and ticks, the flyer
// spawner's bursts and its pool, the flyer following its target, the fill bar's spring and flash,
// and the floating text's delay, steps and end.
#include "../../engine/ui/UITestSupport.h"

#include "engine/core/AnimationCurve.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "helpers/ObjectPool.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/ui/widgets/CurrencyDisplayManager.h"
#include "helpers/ui/widgets/UIFadingText.h"
#include "helpers/ui/widgets/UIFillImage.h"
#include "helpers/ui/widgets/UIFlyerSpawner.h"
#include "helpers/ui/widgets/UIMoveToTarget.h"

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using namespace helpers;
using testing_support::UIFixture;

namespace {

// The frame counts below turn into seconds at this step: 15 frames are 0.25 s, 30 are 0.5 s and 60
// are 1 s.
constexpr double kDt = 1.0 / 60.0;

/// Remembers the unscaled time of every sound asked for.
class SoundLog final : public BaseAudioManager2D {
    // Takes the place of the game's audio manager and records requests instead of playing them.
    // The counter is never handed this object; having it in the scene is enough for the ticks to
    // reach it.
    ENGINE_COMPONENT(SoundLog, BaseAudioManager2D)
public:
    static void Reflect(TypeBuilder<SoundLog>& t) { (void)t; }
    void PlaySound(std::string_view soundId) override {
        ids.emplace_back(soundId);
        // Kept at the same index as its id. Unscaled time is also what the counter tests measure
        // their delays with.
        times.push_back(Time::UnscaledTime());
    }
    std::vector<std::string> ids;
    std::vector<float> times;
};

/// A flyer template: an image with a mover whose curves end at the target (path 0 -> 1, a swing
/// out and back to 0, scale 1 -> 0.5).
AssetRef<Prefab> FlyerTemplate(float duration = 0.5f) {
    // Detached from the scene, so the template itself is not part of any running frame; only its
    // copies fly.
    auto root = GameObject::CreateDetached("Coin");
    root->AddComponent<RectTransform>()->m_sizeDelta = {40.f, 40.f};
    root->AddComponent<Image>();
    auto* mover = root->AddComponent<UIMoveToTarget>();
    mover->m_duration = duration;
    mover->m_curveInterpolate = AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    mover->m_curveHorizontal = AnimationCurve::Linear(0.f, 0.f, 1.f, 0.f);
    // The extra key lifts the swing to 1 at half time. Multiplied by the horizontal scale of 100,
    // a flyer is 100 px off its straight path there and back on it at both ends.
    mover->m_curveHorizontal.AddKey({0.5f, 1.f, 0.f, 0.f});
    mover->m_curveImageScale = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.5f);
    mover->m_curveHorizontalScale = 100.f;
    auto prefab = std::make_shared<Prefab>();
    prefab->SetRoot(std::move(root));
    return prefab;
}

class RewardWidgets : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // A fixed seed gives the random parts of a spawn the same values on each run.
        Random::InitState(7);
        m_start = MakeRect("Start", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -600.f}, {10.f, 10.f});
        m_end = MakeRect("Counter", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {300.f, 800.f}, {10.f, 10.f});
        GameObject* flyers =
            &MakeRect("Flyers", nullptr, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f})->GetGameObject();
        // The spawner sits on the very object that serves as flyer parent, so a search below it
        // finds the pools and the flyers alike.
        m_spawner = flyers->AddComponent<UIFlyerSpawner>();
        m_spawner->m_flyerParent = &flyers->GetTransform();
        m_spawner->m_poolCapacity = 8;
        m_data.flyerPrefab = FlyerTemplate();
        m_data.startTransform = &m_start->GetTransform();
        m_data.endTransform = &m_end->GetTransform();
        m_data.radius = 20.f;
        m_data.spawnCurve = AnimationCurve::Constant(0.f, 1.f, 1.f);
    }

    /// Flyers currently lent out by the pools under the flyer parent.
    int LentFlyers() {
        int lent = 0;
        std::vector<UIMoveToTarget*> movers;
        // False leaves out inactive objects, and so the copies resting in the pool.
        m_spawner->GetGameObject().GetComponentsInChildren(movers, false);
        for (UIMoveToTarget* m : movers) {
            lent += m->IsFlying() ? 1 : 0;
        }
        return lent;
    }

    RectTransform* m_start = nullptr;
    RectTransform* m_end = nullptr;
    UIFlyerSpawner* m_spawner = nullptr;
    UIFlyerSpawnerData m_data;
};

class CurrencyCounter : public RewardWidgets {
protected:
    void SetUp() override {
        RewardWidgets::SetUp();
        // The sound log is in the scene before the counter is made and before its first frame
        // runs.
        m_sounds = GameObject::Create("Audio")->AddComponent<SoundLog>();
        m_counter = m_canvasObject->AddComponent<CurrencyDisplayManager>();
        m_counter->m_flyerSpawner = m_spawner;
        // Takes the data as the base SetUp filled it, so RewardWidgets::SetUp has to run first.
        m_counter->m_flyerSpawnerData = m_data;
        Frames(1, kDt);
        // The tests below start from this amount of 100.
        m_counter->Create(100);
    }
    /// Seconds of unscaled time since t0.
    float Since(float t0) const { return Time::UnscaledTime() - t0; }

    SoundLog* m_sounds = nullptr;
    CurrencyDisplayManager* m_counter = nullptr;
};

} // namespace

// The arguments are the new total, the amount added and the delay. Flyers leave after 0.5 s, the
// text waits 1 s more, and the count then takes 1 s, so it begins at 1.5 s and ends at 2.5 s.
TEST_F(CurrencyCounter, AnAdditionShowsTheOldAmountThroughItsWaitsThenCountsUpWithTicks) {
    const float t0 = Time::UnscaledTime();
    m_counter->OnCurrencyAdded({110, 10, 0.5f});
    // -1 means not seen yet; each moment is taken on the first frame that shows it and then kept.
    float firstFlyer = -1.f, countStart = -1.f, countEnd = -1.f;
    int64_t previous = 100;
    // 200 frames are about 3.3 s, well past the end at 2.5 s, so a late tick or a count that
    // overruns would show.
    for (int frame = 0; frame < 200; ++frame) {
        Frames(1, kDt);
        const int64_t shown = m_counter->CurrentValue();
        EXPECT_GE(shown, previous) << "a count up never goes back";
        previous = shown;
        // A spawn may be waiting in the queue or already under way when the frame ends, so either
        // one marks the start.
        if (firstFlyer < 0.f && (m_spawner->SpawnInProgress() || m_spawner->QueuedSpawns() > 0)) {
            firstFlyer = Since(t0);
        }
        // The target changes when counting begins, not when the addition is reported. On that
        // first frame the text still has to show the old amount.
        if (countStart < 0.f && m_counter->TargetValue() == 110) {
            countStart = Since(t0);
            EXPECT_EQ(shown, 100);
        }
        if (countEnd < 0.f && shown == 110) {
            countEnd = Since(t0);
        }
    }
    EXPECT_NEAR(firstFlyer, 0.5f, 1.5f * float(kDt)) << "the flyers start after the delay";
    EXPECT_NEAR(countStart, 1.5f, 1.5f * float(kDt)) << "100 is shown for the delay plus the text delay";
    // Changes can only be seen at the end of a frame, so a moment may come out late by a frame or
    // so. The end builds on the start and is given one frame more.
    EXPECT_NEAR(countEnd, 2.5f, 2.5f * float(kDt)) << "the count takes its duration";
    EXPECT_EQ(m_counter->TextAnimator().Text(), "110");
    // Stops the test here when there were no sounds, since front() and back() below need at least
    // one.
    ASSERT_FALSE(m_sounds->times.empty());
    for (const std::string& id : m_sounds->ids) {
        EXPECT_EQ(id, "currency_added_tick");
    }
    EXPECT_GE(m_sounds->times.front() - t0, 1.5f) << "no tick before counting";
    EXPECT_LE(m_sounds->times.back() - t0, 2.5f + 0.1f) << "no tick once the count is done";
    for (size_t i = 1; i < m_sounds->times.size(); ++i) {
        const float gap = m_sounds->times[i] - m_sounds->times[i - 1];
        // A tick comes no sooner than 0.05 s after the last, which is three frames. It can only
        // sound on a frame, so it may be up to two frames late.
        EXPECT_GE(gap, 0.05f - 1e-4f);
        EXPECT_LE(gap, 0.05f + 2.f * float(kDt));
    }
    // One second at 0.05 s a tick gives 20 gaps and so at most 21 ticks. At four frames a gap
    // there are about 15, which the lower limit leaves room for.
    EXPECT_GE(m_sounds->times.size(), 14u);
    EXPECT_LE(m_sounds->times.size(), 21u);
}

// The total falls from 100 to 90 with nothing added. Without flyers to wait for, the extra second
// before the count is left out and it starts at 0.5 s instead of 1.5 s.
TEST_F(CurrencyCounter, AnAdditionOfNothingCountsAfterTheDelayAloneWithoutFlyers) {
    const float t0 = Time::UnscaledTime();
    m_counter->OnCurrencyAdded({90, 0, 0.5f});
    float countStart = -1.f;
    // 120 frames are 2 s, enough for the delay of 0.5 s and a count of 1 s.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1, kDt);
        EXPECT_FALSE(m_spawner->SpawnInProgress() || m_spawner->QueuedSpawns() > 0 ||
                     m_spawner->FlyersActive());
        if (countStart < 0.f && m_counter->TargetValue() == 90) {
            countStart = Since(t0);
        }
    }
    EXPECT_NEAR(countStart, 0.5f, 1.5f * float(kDt));
    EXPECT_EQ(m_counter->CurrentValue(), 90);
    EXPECT_TRUE(m_sounds->times.empty()) << "counting down is silent";
}

TEST_F(CurrencyCounter, ASecondAdditionDuringTheWaitCountsTheFirstAtOnceThenRestartsFromWhereItGot) {
    m_counter->OnCurrencyAdded({110, 10, 0.5f});
    Frames(6, kDt); // 0.1 s into the first wait: its flyers are not due yet
    EXPECT_FALSE(m_spawner->SpawnInProgress() || m_spawner->QueuedSpawns() > 0);
    m_counter->OnCurrencyAdded({130, 20, 0.5f});
    EXPECT_EQ(m_counter->TargetValue(), 110) << "the first amount is the target at once";
    EXPECT_EQ(m_spawner->QueuedSpawns(), 1u) << "the first flyers are sent at once";
    Frames(30, kDt); // half way through the first count
    // Half a second into a count from 100 to 110 the value lies strictly between the two, which
    // shows that the first amount is counted and not simply jumped to.
    const int64_t halfway = m_counter->CurrentValue();
    EXPECT_GT(halfway, 100);
    EXPECT_LT(halfway, 110);
    Frames(30, kDt); // the first count ends; the second still waits (0.5 + 1 s)
    EXPECT_EQ(m_counter->CurrentValue(), 110);
    EXPECT_EQ(m_counter->TargetValue(), 110);
    // Which of the two states the spawn is in depends on the frame, so they are added: exactly one
    // spawn is outstanding, and the first addition's flyers have not been sent twice.
    EXPECT_EQ(m_spawner->QueuedSpawns() + (m_spawner->SpawnInProgress() ? 1u : 0u), 1u)
        << "the second addition's flyers follow the first's after its delay";
    Frames(40, kDt);
    // 30 + 30 + 40 frames since the second addition are about 1.67 s, past its wait of 1.5 s.
    EXPECT_EQ(m_counter->TargetValue(), 130);
    Frames(70, kDt);
    // 170 frames are about 2.83 s, past the end of the second count at 2.5 s.
    EXPECT_EQ(m_counter->CurrentValue(), 130);
}

TEST_F(RewardWidgets, BurstsFireAboutEveryThreeFramesAndFlyersComeFromThePool) {
    m_spawner->Spawn(m_data);
    Frames(1, kDt); // takes the spawn
    std::vector<int> burstFrames;
    size_t flyers = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1, kDt);
        // Bursts are noticed by a rise above the highest count so far. A flight lasts 30 frames,
        // so a burst made just as an early flyer lands might not raise it; that is why 9 rises are
        // accepted as well as 10.
        if (m_spawner->FlyerCount() > flyers) {
            burstFrames.push_back(frame);
        }
        flyers = std::max(flyers, m_spawner->FlyerCount());
    }
    ASSERT_GE(burstFrames.size(), 9u);
    EXPECT_LE(burstFrames.size(), 10u);
    for (size_t i = 1; i < burstFrames.size(); ++i) {
        const int gap = burstFrames[i] - burstFrames[i - 1];
        // A burst can only happen on a frame, so a single gap may be one frame off. The mean below
        // keeps the overall pace at three frames.
        EXPECT_GE(gap, 2);
        EXPECT_LE(gap, 4);
    }
    // n bursts have n - 1 gaps between them. The check for at least 9 above keeps the divisor from
    // being zero.
    const float mean = float(burstFrames.back() - burstFrames.front()) / float(burstFrames.size() - 1);
    EXPECT_NEAR(mean, 3.f, 0.5f);
    // Eight copies in the pool, at most eight in flight at once: the rest are copies of their own.
    std::vector<ObjectPool*> pools;
    m_spawner->GetGameObject().GetComponentsInChildren(pools, true);
    ASSERT_EQ(pools.size(), 1u) << "one pool for the template, under the flyer parent";
    EXPECT_EQ(pools[0]->Capacity(), 8);
    // With the 40 frames before, this leaves the last burst well over the 30 frames its flyers
    // need to arrive.
    Frames(60, kDt);
    EXPECT_FALSE(m_spawner->FlyersActive()) << "every flyer arrived";
    EXPECT_EQ(LentFlyers(), 0) << "pooled flyers are given back, their own copies destroyed";
    std::vector<UIMoveToTarget*> movers;
    // True includes the inactive copies, which is how flyers at rest in the pool are counted.
    m_spawner->GetGameObject().GetComponentsInChildren(movers, true);
    EXPECT_EQ(movers.size(), 8u) << "only the pool's copies are left";
}

TEST_F(RewardWidgets, ASteadyStreamOfSpawnsReusesThePooledFlyers) {
    // Set before Prewarm, which makes the pool at this capacity: the 40 copies counted below exist
    // before the first spawn.
    m_spawner->m_poolCapacity = 40;
    m_data.numSpawnBursts = 2;
    m_spawner->Prewarm(m_data);
    std::vector<UIMoveToTarget*> movers;
    m_spawner->GetGameObject().GetComponentsInChildren(movers, true);
    const size_t copies = movers.size();
    EXPECT_EQ(copies, 40u);
    for (int round = 0; round < 5; ++round) {
        m_spawner->Spawn(m_data);
        // 70 frames are about 1.17 s, longer than two bursts and a flight of 0.5 s, so the flyers
        // are back in the pool before the next round asks for them.
        Frames(70, kDt);
    }
    // Emptied first, so that the size checked below comes from this search alone.
    movers.clear();
    m_spawner->GetGameObject().GetComponentsInChildren(movers, true);
    EXPECT_EQ(movers.size(), copies) << "no flyer made beyond the pool's";
    EXPECT_FALSE(m_spawner->FlyersActive());
}

TEST_F(RewardWidgets, AFlyerFollowsAMovingTargetAndArrivesWhereItIs) {
    // Made directly from the template and not through a pool, so there is nowhere to give it back
    // to and its arrival destroys it.
    GameObject* coin = Instantiate(*m_data.flyerPrefab, m_start->GetTransform().Position(), Quat::Identity(),
                                   &m_canvasObject->GetTransform());
    auto* mover = coin->GetComponent<UIMoveToTarget>();
    // With a random sign the swing could go to either side; turned off, it goes towards +x, as the
    // expected position below assumes.
    mover->m_randomSign = false;
    const Vector3 start = coin->GetTransform().Position();
    // The reference reads as null once the object is destroyed, whereas the plain pointer coin
    // would be left dangling.
    Ref<GameObject> alive = coin;
    mover->Create(&m_end->GetTransform());
    EXPECT_NEAR(coin->GetTransform().LocalScale().x, 1.f, 1e-5f) << "the scale curve at 0";
    Frames(15, kDt); // half way (0.25 of 0.5 s): the swing is at its widest
    const Vector3 target = m_end->GetTransform().Position();
    // The linear path is half done and the swing adds 1 × 100 px. As offsets from the screen's
    // middle, (0, -600) to (300, 800) is at (150, 100) half way, and the swing moves that to (250,
    // 100).
    const Vector3 halfway = start + (target - start) * 0.5f + Vector3{100.f, 0.f, 0.f};
    EXPECT_NEAR(coin->GetTransform().Position().x, halfway.x, 1.f);
    EXPECT_NEAR(coin->GetTransform().Position().y, halfway.y, 1.f);
    // The scale runs from 1 to 0.5, so it is 0.75 at half time.
    EXPECT_NEAR(coin->GetTransform().LocalScale().x, 0.75f, 0.01f);
    m_end->SetAnchoredPosition({-200.f, 500.f}); // the counter moves during the flight
    // These bring the flight to 30 frames, its full 0.5 s. The path must end at the counter's new
    // place, so the target's position cannot have been fixed at the start.
    Frames(15, kDt);
    // Required before coin is used again, since it would dangle if the flyer had already been
    // destroyed.
    ASSERT_TRUE(alive.Get());
    const Vector3 moved = m_end->GetTransform().Position();
    EXPECT_NEAR(coin->GetTransform().Position().x, moved.x, 0.05f) << "at the target where it is now";
    EXPECT_NEAR(coin->GetTransform().Position().y, moved.y, 0.05f);
    Frames(3, kDt);
    EXPECT_FALSE(alive.Get()) << "destroyed on arrival";
}

// A null target is allowed: the flyer makes no flight and is removed within two frames instead of
// staying on the canvas.
TEST_F(RewardWidgets, AFlyerWithoutATargetEndsAtOnce) {
    GameObject* coin = Instantiate(*m_data.flyerPrefab, &m_canvasObject->GetTransform());
    Ref<GameObject> alive = coin;
    coin->GetComponent<UIMoveToTarget>()->Create(nullptr);
    Frames(2, kDt);
    EXPECT_FALSE(alive.Get());
}

namespace {

class FillBar : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        m_image = MakeImage("Fill", nullptr, {0.f, 0.f}, {600.f, 60.f});
        m_image->m_type = ImageType::Filled;
        m_image->SetFillAmount(0.2f);
        m_image->SetColor({0.2f, 0.4f, 0.8f, 1.f});
        // Added after the fill and colour are set, because it takes them as the state to start
        // from, to fade back to and to return to when enabled again.
        m_fill = m_image->GetGameObject().AddComponent<UIFillImage>();
        Frames(1, kDt);
    }
    Image* m_image = nullptr;
    UIFillImage* m_fill = nullptr;
};

} // namespace

TEST_F(FillBar, TheFillFollowsItsTargetLikeASpringAndTheFlashFadesBack) {
    EXPECT_FLOAT_EQ(m_fill->TargetValue(), 0.2f);
    EXPECT_FLOAT_EQ(m_image->GetColor().r, 0.2f) << "no flash for the fill it was made with";
    m_fill->SetTargetValue(0.8f);
    float previous = m_image->FillAmount();
    Frames(15, kDt); // a quarter second: half the fade to green
    // On its way but not there yet: this rules out both a jump to the target and a bar that stands
    // still.
    EXPECT_GT(m_image->FillAmount(), 0.3f);
    EXPECT_LT(m_image->FillAmount(), 0.8f);
    // The image's own green is 0.4, so a value above 0.6 can only come from the flash.
    EXPECT_GT(m_image->GetColor().g, 0.6f) << "flashing green";
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1, kDt);
        // The small allowance is for float rounding; apart from that the fill may only rise, and
        // it may not pass its target.
        EXPECT_GE(m_image->FillAmount(), previous - 1e-6f);
        EXPECT_LE(m_image->FillAmount(), 0.8f + 1e-6f) << "a critically damped spring never overshoots";
        previous = m_image->FillAmount();
    }
    EXPECT_NEAR(m_image->FillAmount(), 0.8f, 1e-3f);
    const Color c = m_image->GetColor();
    EXPECT_NEAR(c.r, 0.2f, 1e-3f) << "back to the image's own colour";
    EXPECT_NEAR(c.g, 0.4f, 1e-3f);
    EXPECT_NEAR(c.b, 0.8f, 1e-3f);
    // The new target lies below the current fill, and that direction is what picks red instead of
    // green.
    m_fill->SetTargetValue(0.5f);
    Frames(15, kDt);
    EXPECT_GT(m_image->GetColor().r, 0.6f) << "a fall flashes red";
}

TEST_F(FillBar, WritingTheSameTargetTwiceFlashesOnce) {
    m_fill->SetTargetValue(0.6f);
    Frames(45, kDt); // 0.5 s to green, then a quarter second back
    // Kept for comparison: a second flash would drive the green up again, while the fade under way
    // keeps lowering it.
    const float greenOnTheWayBack = m_image->GetColor().g;
    m_fill->SetTargetValue(0.6f);
    Frames(15, kDt);
    EXPECT_LT(m_image->GetColor().g, greenOnTheWayBack) << "still fading back: the same value did not flash";
    Frames(30, kDt);
    // 90 frames are 1.5 s, and a single flash takes 1 s, half of it to green and half back.
    EXPECT_NEAR(m_image->GetColor().g, 0.4f, 1e-3f);
}

TEST_F(FillBar, EnablingAgainPutsTheBarBackToHowItWasMade) {
    m_fill->SetTargetValue(1.f);
    // 20 frames stop in the middle of both the fill and the flash, so fill, target and colour have
    // all moved away from their starting values.
    Frames(20, kDt);
    m_fill->SetEnabled(false);
    m_fill->SetEnabled(true);
    // No frame runs after enabling, so the reset has to be complete when SetEnabled returns.
    EXPECT_FLOAT_EQ(m_image->FillAmount(), 0.2f);
    EXPECT_FLOAT_EQ(m_fill->TargetValue(), 0.2f);
    EXPECT_FLOAT_EQ(m_image->GetColor().g, 0.4f);
}

namespace {

class FloatingText : public UIFixture {
protected:
    /// A "+N" text: a holder rectangle with the label as its child; rise 100 in 0.5 s, then fade
    /// out in 0.5 s.
    UIFadingText* MakeText() {
        RectTransform* holder =
            MakeRect("Floating", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {200.f, 80.f});
        RectTransform* labelRect =
            MakeRect("Label", &holder->GetGameObject(), {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f});
        m_label = labelRect->GetGameObject().AddComponent<Text>();
        MakeImage("Icon", &labelRect->GetGameObject(), {0.f, 0.f}, {20.f, 20.f});
        // The component sits on the label, but the holder above it is what moves and what is
        // removed at the end.
        auto* text = labelRect->GetGameObject().AddComponent<UIFadingText>();
        FadingTextStep rise;
        rise.duration = 0.5f;
        rise.endPosition = {0.f, 100.f, 0.f};
        rise.endAlpha = 1.f;
        FadingTextStep fade;
        fade.duration = 0.5f;
        // End positions count from where the text was created and not from the step before:
        // repeating 100 keeps the text still while it fades, where 0 would bring it back down.
        fade.endPosition = {0.f, 100.f, 0.f};
        fade.endAlpha = 0.f;
        text->m_steps = {rise, fade};
        text->m_fadeChildImages = true;
        m_holder = holder;
        return text;
    }
    Text* m_label = nullptr;
    RectTransform* m_holder = nullptr;
};

} // namespace

TEST_F(FloatingText, ItRisesFadesAndIsDestroyedAfterItsSteps) {
    UIFadingText* text = MakeText();
    // Becomes null when the holder is destroyed, which the plain member pointer cannot show.
    Ref<GameObject> holder = &m_holder->GetGameObject();
    text->Create("+10", {500.f, 900.f, 0.f}, 0.f, true);
    EXPECT_EQ(m_label->GetText(), "+10");
    EXPECT_TRUE(m_label->Enabled());
    Frames(15, kDt);
    // 0.25 s into a rise of 0.5 s: 900 + 100 × 0.5 = 950.
    EXPECT_NEAR(m_holder->GetTransform().Position().y, 950.f, 1.f) << "half way up";
    EXPECT_NEAR(m_holder->GetTransform().Position().x, 500.f, 1e-3f);
    // 45 frames are 0.75 s, half way through the second step, so the alpha is near 0.5 and the
    // height stays at 1000.
    Frames(30, kDt);
    EXPECT_EQ(text->StepIndex(), 1);
    EXPECT_NEAR(m_holder->GetTransform().Position().y, 1000.f, 1e-2f);
    EXPECT_GT(m_label->GetColor().a, 0.2f);
    EXPECT_LT(m_label->GetColor().a, 0.8f) << "fading";
    Image* icon = m_holder->GetGameObject().GetComponentInChildren<Image>(true);
    EXPECT_FLOAT_EQ(icon->GetColor().a, m_label->GetColor().a) << "the child image fades with it";
    // 65 frames in all, about 1.08 s, just past the two steps of 0.5 s.
    Frames(20, kDt);
    EXPECT_FALSE(holder.Get()) << "destroyed: the holder that moved, with its label";
    EXPECT_TRUE(m_canvasObject->ActiveInHierarchy()) << "what holds it stays";
}

TEST_F(FloatingText, ADelayedTextWaitsHiddenWhileTheGameIsPaused) {
    UIFadingText* text = MakeText();
    text->Create("+5", {500.f, 900.f, 0.f}, 1.f, false);
    // The label is switched off within Create itself, so a delayed text is not drawn even for one
    // frame.
    EXPECT_FALSE(m_label->Enabled());
    // The delay is measured in scaled time, so with a scale of 0 it stands still however many
    // frames run.
    Time::SetTimeScale(0.f);
    Frames(120, kDt);
    EXPECT_FALSE(m_label->Enabled()) << "two real seconds paused: still waiting";
    Time::SetTimeScale(1.f);
    // 59 frames are about 0.98 s and the next two bring it to 1.02 s, one frame either side of the
    // 1 s delay.
    Frames(59, kDt);
    EXPECT_FALSE(m_label->Enabled());
    Frames(2, kDt);
    EXPECT_TRUE(m_label->Enabled()) << "shown after 1 s of scaled time";
    // 80 frames are about 1.33 s, more than the 1 s the two steps take.
    Frames(80, kDt);
    EXPECT_TRUE(text->Done());
    EXPECT_TRUE(m_holder->GetGameObject().ActiveSelf()) << "without autoDestroy it stays";
}

// The first Create leaves the label switched off. The second has no delay that would switch it on
// later, so Create has to do that itself.
TEST_F(FloatingText, ATextStartedAgainWithoutADelayIsShownAtOnce) {
    UIFadingText* text = MakeText();
    text->Create("+5", {500.f, 900.f, 0.f}, 1.f, false);
    Frames(10, kDt); // still hidden in its delay when it is used again, as a pooled text may be
    ASSERT_FALSE(m_label->Enabled());
    text->Create("+6", {500.f, 900.f, 0.f}, 0.f, false);
    EXPECT_TRUE(m_label->Enabled());
}

TEST_F(FloatingText, APooledTextIsGivenBackThroughItsHandle) {
    auto root = GameObject::CreateDetached("Floating");
    root->AddComponent<RectTransform>()->m_sizeDelta = {200.f, 80.f};
    GameObject* label = GameObject::Create("Label", &root->GetTransform());
    label->AddComponent<RectTransform>();
    label->AddComponent<Text>();
    FadingTextStep step;
    step.duration = 0.2f;
    step.endAlpha = 0.f;
    label->AddComponent<UIFadingText>()->m_steps = {step};
    auto prefab = std::make_shared<Prefab>();
    prefab->SetRoot(std::move(root));
    auto* pool = m_canvasObject->AddComponent<ObjectPool>();
    pool->m_prefab = prefab;
    // Prefab and capacity are set before Init, which readies the pool for AcquireObject.
    pool->m_capacity = 2;
    pool->Init();
    ObjectHandle handle = pool->AcquireObject({0.f, 0.f, 0.f}, Quat::Identity(), {1.f, 1.f, 1.f});
    ASSERT_TRUE(handle.IsValid());
    // Passing the handle changes what autoDestroy means: at the end the object goes back to its
    // pool instead of being destroyed. The text is looked up below the pooled root, since it sits
    // on the label.
    handle.obj->GetComponentInChildren<UIFadingText>()->Create("+1", {300.f, 300.f, 0.f}, 0.f, true, handle);
    // 20 frames are about 0.33 s, past the single step of 0.2 s.
    Frames(20, kDt);
    ASSERT_TRUE(handle.obj.Get()) << "not destroyed";
    EXPECT_FALSE(handle.obj->ActiveSelf()) << "given back to the pool";
    // The pool has two places, and getting place 0 again shows that it was really freed and not
    // merely hidden.
    EXPECT_EQ(pool->AcquireObject({0.f, 0.f, 0.f}, Quat::Identity(), {1.f, 1.f, 1.f}).indexInPool, 0);
}
