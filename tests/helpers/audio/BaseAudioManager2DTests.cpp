// The audio manager base on a headless engine with the recording backend: one-shot sources and
// their cleanup, looping sources by id, the music source, the effects gate and the event sounds.
#include "EngineFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "helpers/EventManager.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/audio/BaseSoundNames.h"
#include "helpers/audio/ButtonSoundHandler.h"
#include "helpers/ui/MessageBoxEvent.h"
#include "helpers/ui/UIWindowStateEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using helpers::BaseAudioManager2D;
namespace names = helpers::BaseSoundNames;

namespace {

/// A manager whose effects gate a test can close.
class GatedAudioManager final : public BaseAudioManager2D {
    ENGINE_COMPONENT(GatedAudioManager, BaseAudioManager2D)
public:
    static void Reflect(TypeBuilder<GatedAudioManager>& t) { (void)t; }
    // The flag is read at each request, so a test can close or open the gate between two calls on
    // a live manager.
    bool IsAllowedToPlaySounds() override { return allowed; }
    bool allowed = true;
};

/// An event of the skin system, as far as the audio manager cares: its id.
struct SkinEvent final : helpers::BaseEvent {
    explicit SkinEvent(uint32_t eventId) : BaseEvent(eventId) {}
};

std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds) {
    const int rate = 8000;
    // A mono clip of constant samples. The tests look at names, lengths and volumes, so just the
    // sample count matters: 0.1 s at 8000 Hz is 800 samples.
    std::vector<float> samples(static_cast<size_t>(seconds * rate), 0.25f);
    return AudioClip::Create(name, samples, 1, rate);
}

helpers::SoundData Entry(const std::string& id, std::shared_ptr<AudioClip> clip, float volume = 1.f) {
    helpers::SoundData data;
    data.m_ID = id;
    data.m_clip = std::move(clip);
    data.m_volume = volume;
    return data;
}

// Runs the manager against a backend that records plays, so tests can check which clips started,
// at what volume and how they ended. Three views complement each other: the recorder's list of
// plays, the manager's own bookkeeping, and the AudioSource components really present on its
// object. Tests may edit m_table before CreateManager, which builds the manager from it.
class BaseAudioManager2DTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The event bus outlives a single test, so listeners and queued events are cleared before
        // the first manager registers.
        helpers::EventManager::ResetForTests();
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The raw pointer is taken before ownership moves into the audio system. It is valid only
        // while the engine keeps that system alive.
        m_recorder = backend.get();
        Engine().AddSystem(std::make_unique<AudioSystem>(std::move(backend)));

        m_table = std::make_shared<helpers::SoundTable>();
        // The lengths set the frame counts used below: click ends after 0.1 s (6 frames), hum
        // after 0.5 s (30 frames), song and song2 after 1 s. The volumes of click and song differ
        // from 1 so that a volume taken from the table can be told from the default.
        m_table->m_dataArray = {Entry("click", Tone("click", 0.1f), 0.5f), Entry("hum", Tone("hum", 0.5f)),
                                Entry("song", Tone("song", 1.f), 0.8f), Entry("song2", Tone("song2", 1.f))};
        // Every standard sound has an entry whose clip carries the same name as its id, so a
        // recorded clip name can be compared directly with the constant.
        for (const char* id : names::kAll) {
            m_table->m_dataArray.push_back(Entry(id, Tone(id, 0.1f)));
        }
    }
    void TearDown() override {
        // The base fixture is torn down first and the bus is cleared last, the reverse of SetUp.
        EngineFixture::TearDown();
        helpers::EventManager::ResetForTests();
    }

    /// The manager's object as a scene would hold it: a music source (with its own clip when
    /// given) and the manager, copied in so that Awake sees the fields.
    template <class Manager = BaseAudioManager2D>
    Manager& CreateManager(std::shared_ptr<AudioClip> musicClip = nullptr) {
        std::unique_ptr<GameObject> tmpl = GameObject::CreateDetached("Audio");
        auto* music = tmpl->AddComponent<AudioSource>();
        music->m_clip = std::move(musicClip);
        // Only a source that was given a clip plays on awake, so by default the recorder is still
        // empty when a test begins.
        music->m_playOnAwake = music->m_clip != nullptr;
        tmpl->AddComponent<Manager>()->m_soundTable = m_table;
        GameObject* copy = Instantiate(*tmpl);
        // The reference belongs to the live copy; the template is destroyed on return. It dangles
        // once the copy's object is destroyed.
        return *copy->GetComponent<Manager>();
    }

    int SourceCount(const BaseAudioManager2D& manager) {
        std::vector<AudioSource*> sources;
        // Counts the components on the object rather than the manager's lists, so a source that
        // was dropped from a list but never removed still shows up.
        manager.GetGameObject().GetComponents(sources);
        return static_cast<int>(sources.size());
    }
    /// Clip names of the plays recorded so far, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> clips;
        for (const auto& r : m_recorder->Records()) {
            clips.push_back(r.clip);
        }
        return clips;
    }

    RecordingAudioBackend* m_recorder = nullptr;
    std::shared_ptr<helpers::SoundTable> m_table;
};

TEST_F(BaseAudioManager2DTest, OverlappingOneShotsGetASourceEachAndAllAreRemovedOnceFinished) {
    BaseAudioManager2D& audio = CreateManager();
    EXPECT_EQ(BaseAudioManager2D::InstanceBase(), &audio);
    // No frame runs between the calls, so all three sounds start at the same moment and none could
    // reuse a finished source.
    for (int i = 0; i < 3; ++i) {
        audio.PlaySound("click");
    }
    ASSERT_EQ(audio.OneShotSources().size(), 3u);
    EXPECT_EQ(SourceCount(audio), 4); // the music source and three one-shots
    ASSERT_EQ(m_recorder->Records().size(), 3u);
    for (const auto& record : m_recorder->Records()) {
        EXPECT_EQ(record.clip, "click");
        EXPECT_FLOAT_EQ(record.volume, 0.5f);
        EXPECT_FALSE(record.loop);
    }
    // Three live voices show that a new one-shot does not cut off the one before it.
    EXPECT_EQ(m_recorder->ActiveVoiceCount(), 3); // they overlap

    Frames(3); // 0.05 s: still playing, nothing removed
    EXPECT_EQ(audio.OneShotSources().size(), 3u);

    Frames(5); // past 0.1 s: one cleanup pass takes all three
    EXPECT_TRUE(audio.OneShotSources().empty());
    EXPECT_EQ(SourceCount(audio), 1);
    EXPECT_EQ(m_recorder->ActiveVoiceCount(), 0);
    EXPECT_EQ(audio.MusicSource(), audio.GetComponent<AudioSource>()); // the music source stays
}

TEST_F(BaseAudioManager2DTest, OneShotsThatEndAtDifferentTimesAreRemovedOneByOne) {
    BaseAudioManager2D& audio = CreateManager();
    audio.PlaySound("hum");
    // The short sound sits between two long ones, so the cleanup has to take an entry out of the
    // middle of the list and keep its neighbours. At 8 frames (0.13 s) only the click is over; at
    // 38 frames (0.63 s) the hums are too.
    audio.PlaySound("click");
    audio.PlaySound("hum");
    Frames(8); // the click (0.1 s) is over, the hums (0.5 s) are not
    ASSERT_EQ(audio.OneShotSources().size(), 2u);
    for (const auto& source : audio.OneShotSources()) {
        ASSERT_TRUE(source);
        EXPECT_EQ(source->Clip()->Name(), "hum");
    }
    Frames(30);
    EXPECT_TRUE(audio.OneShotSources().empty());
    EXPECT_EQ(SourceCount(audio), 1);
}

TEST_F(BaseAudioManager2DTest, UnknownAndEmptyIdsAreIgnored) {
    BaseAudioManager2D& audio = CreateManager(Tone("theme", 2.f));
    Frames(1);
    ASSERT_TRUE(audio.MusicSource()->IsPlaying());
    // Drops the record of the theme, so the empty check below covers only the ids tried in the
    // loop.
    m_recorder->ClearRecords();

    for (const char* id : {"", "nope"}) {
        audio.PlaySound(id);
        audio.StartLoopSound(id);
        // Stopping a loop that was never started must be harmless, so it is tried for both ids as
        // well.
        audio.StopLoopSound(id);
        EXPECT_EQ(audio.GetSoundData(id), nullptr);
        EXPECT_EQ(audio.LoopSource(id), nullptr);
    }
    EXPECT_TRUE(audio.OneShotSources().empty());
    EXPECT_TRUE(m_recorder->Records().empty());
    EXPECT_EQ(SourceCount(audio), 1);

    audio.PlayMusic("nope"); // an unknown music id stops the music
    EXPECT_FALSE(audio.MusicSource()->IsPlaying());
    EXPECT_FALSE(m_log.Contains(LogLevel::Error, ""));
}

TEST_F(BaseAudioManager2DTest, ALoopedSoundKeepsOneSourceThatStopAndStartReuse) {
    BaseAudioManager2D& audio = CreateManager();
    audio.StartLoopSound("hum");
    // This pointer is compared again after each stop and start, to show that the manager keeps one
    // component per id instead of creating another.
    AudioSource* loop = audio.LoopSource("hum");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->Loop());

    audio.StartLoopSound("hum"); // already playing: nothing
    Frames(45);                  // 0.75 s: past the clip's end, it loops
    EXPECT_EQ(audio.LoopSource("hum"), loop);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(SourceCount(audio), 2);
    // Looping past the end is not a new play, so the second start and the 0.75 s of running leave
    // a single record.
    EXPECT_EQ(m_recorder->Records().size(), 1u);
    EXPECT_TRUE(audio.OneShotSources().empty()); // loops are not one-shots: the cleanup leaves them

    audio.StopLoopSound("hum");
    EXPECT_FALSE(loop->IsPlaying());
    Frames(2);
    ASSERT_EQ(audio.LoopSource("hum"), loop); // stays for reuse

    audio.StartLoopSound("hum");
    EXPECT_EQ(audio.LoopSource("hum"), loop);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(SourceCount(audio), 2);
    // Starting the stopped loop does begin a new play, so there are now two records although the
    // source is the same.
    ASSERT_EQ(m_recorder->Records().size(), 2u);
    EXPECT_EQ(m_recorder->Records()[0].outcome, RecordingAudioBackend::Outcome::Stopped);
    EXPECT_TRUE(m_recorder->Records()[1].loop);
}

TEST_F(BaseAudioManager2DTest, TheEffectsGateStopsNewSoundsButNotStopsNorMusic) {
    auto& audio = CreateManager<GatedAudioManager>();
    audio.StartLoopSound("hum");
    audio.PlaySound("hum");
    AudioSource* loop = audio.LoopSource("hum");
    ASSERT_NE(loop, nullptr);

    audio.allowed = false;
    audio.PlaySound("click");
    audio.StartLoopSound("click");
    EXPECT_EQ(audio.OneShotSources().size(), 1u);
    EXPECT_EQ(audio.LoopSource("click"), nullptr);
    // The two records are the loop and the one-shot of hum from before the gate closed. The
    // refused calls left neither a play nor a source behind.
    EXPECT_EQ(m_recorder->Records().size(), 2u);
    EXPECT_TRUE(audio.OneShotSources()[0]->IsPlaying()); // what plays goes on

    audio.StopLoopSound("hum"); // not gated
    EXPECT_FALSE(loop->IsPlaying());
    audio.StartLoopSound("hum"); // gated: the stopped loop stays stopped
    EXPECT_FALSE(loop->IsPlaying());

    audio.PlayMusic("song"); // not gated
    EXPECT_TRUE(audio.MusicSource()->IsPlaying());

    audio.allowed = true;
    audio.PlaySound("click");
    // No frame has run since the start, so the hum one-shot is still listed and the new click
    // makes two.
    EXPECT_EQ(audio.OneShotSources().size(), 2u);
}

TEST_F(BaseAudioManager2DTest, MusicSwitchesClipsOnlyWhenAskedForAnotherAndFollowsTheEnabledFlagAndFocus) {
    BaseAudioManager2D& audio = CreateManager();
    AudioSource* music = audio.MusicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->Loop()); // set on creation

    audio.PlayMusic("song");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
    // Half a second of playing makes the two outcomes differ: a restart would put the position
    // back near zero, while a clip that goes on is past 0.4 s.
    Frames(30);
    audio.PlayMusic("song"); // the same clip already plays: it goes on
    EXPECT_EQ(m_recorder->Records().size(), 1u);
    EXPECT_GT(music->GetTime(), 0.4f);

    // Another clip reuses the same music source: the first play is stopped, and the second one
    // takes its own volume from the table, 1 instead of 0.8.
    audio.PlayMusic("song2");
    ASSERT_EQ(m_recorder->Records().size(), 2u);
    EXPECT_EQ(m_recorder->Records()[0].outcome, RecordingAudioBackend::Outcome::Stopped);
    EXPECT_EQ(m_recorder->Records()[1].clip, "song2");
    EXPECT_TRUE(m_recorder->Records()[1].loop);
    EXPECT_FLOAT_EQ(music->Volume(), 1.f);

    audio.SetMusicEnabled(false);
    EXPECT_FALSE(music->Enabled());
    EXPECT_FALSE(music->IsPlaying());
    Frames(10);
    // Enabling resumes the interrupted play, so the record count stays at 2. A restart would add a
    // third.
    audio.SetMusicEnabled(true);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(m_recorder->Records().size(), 2u); // resumed, not restarted

    audio.OnApplicationFocus(false);
    EXPECT_FALSE(music->IsPlaying());
    audio.OnApplicationFocus(true);
    EXPECT_TRUE(music->IsPlaying());

    audio.StopMusic();
    EXPECT_FALSE(music->IsPlaying());
    // The source still held this clip when it was stopped, so the request has to start it again.
    // The music must be playing for the next call to show that an empty id stops it.
    audio.PlayMusic("song2");
    audio.PlayMusic("");
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(BaseAudioManager2DTest, APlayOnAwakeMusicSourceLoopsEvenWhenItsTemplateDoesNot) {
    BaseAudioManager2D& audio = CreateManager(Tone("theme", 1.f)); // its source was not set to loop
    Frames(90);                                                    // 1.5 s
    EXPECT_TRUE(audio.MusicSource()->IsPlaying());
    EXPECT_TRUE(audio.MusicSource()->Loop());
    // At 1.5 s the 1 s clip must have wrapped around. A single voice shows that the manager did
    // not start a second play on top of the one begun on awake.
    EXPECT_EQ(m_recorder->ActiveVoiceCount(), 1);
}

TEST_F(BaseAudioManager2DTest, FocusLossPausesOnlyTheMusic) {
    BaseAudioManager2D& audio = CreateManager(Tone("theme", 2.f));
    Frames(1);
    audio.StartLoopSound("hum");
    audio.PlaySound("hum");
    // No frame runs after the sounds start, so the 0.5 s one-shot cannot have ended by itself and
    // the checks reflect the focus change alone.
    audio.OnApplicationFocus(false);
    EXPECT_FALSE(audio.MusicSource()->IsPlaying());
    EXPECT_TRUE(audio.LoopSource("hum")->IsPlaying());
    EXPECT_TRUE(audio.OneShotSources()[0]->IsPlaying());
}

TEST_F(BaseAudioManager2DTest, EventsOfTheBusBecomeTheirStandardSounds) {
    BaseAudioManager2D& audio = CreateManager();
    (void)audio;
    // The row holds a factory because queueing takes over ownership of the event, and a unique_ptr
    // could not be copied out of the constant list.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<helpers::BaseEvent>()> make;
        const char* sound; ///< null: silence
    };
    const std::vector<Case> cases = {
        {"error box opens", [] { return std::make_unique<helpers::MessageBoxEvent>(true, true, 1); },
         names::open_messagebox_error},
        {"info box opens", [] { return std::make_unique<helpers::MessageBoxEvent>(true, false, 3); },
         names::open_messagebox_info},
        {"box closes", [] { return std::make_unique<helpers::MessageBoxEvent>(false, true, 1); }, nullptr},
        {"box clicked",
         [] { return std::make_unique<helpers::UIMessageBoxClickedEvent>(helpers::MessageBoxResponse::OK); },
         nullptr},
        {"window opens", [] { return std::make_unique<helpers::UIWindowStateEvent>(true, true, "Shop"); },
         names::open_window},
        {"window closes", [] { return std::make_unique<helpers::UIWindowStateEvent>(false, true, "Shop"); },
         names::close_window_or_messagebox},
        {"quiet window opens",
         [] { return std::make_unique<helpers::UIWindowStateEvent>(true, false, "Hud"); }, nullptr},
        {"quiet window closes",
         [] { return std::make_unique<helpers::UIWindowStateEvent>(false, false, "Hud"); }, nullptr},
        {"skin unlocked",
         [] { return std::make_unique<SkinEvent>(BaseAudioManager2D::kSkinUnlockedEventId); },
         names::skin_unlock},
        {"skin equipped",
         [] { return std::make_unique<SkinEvent>(BaseAudioManager2D::kSkinEquippedEventId); },
         names::skin_equip},
    };
    for (const Case& c : cases) {
        // Each row is judged on its own plays, without those of the rows before it.
        m_recorder->ClearRecords();
        // Queued as their producers queue them, and heard at the pump.
        EXPECT_TRUE(helpers::EventManager::QueueEvent(c.make())) << c.what;
        helpers::EventManager::Process(1.f);
        const std::vector<std::string> played = Played();
        if (c.sound) {
            // The whole list is compared, so a second sound for the same event fails as well as a
            // wrong one.
            EXPECT_EQ(played, std::vector<std::string>{c.sound}) << c.what;
        } else {
            EXPECT_TRUE(played.empty()) << c.what;
        }
    }
}

TEST_F(BaseAudioManager2DTest, EventSoundsPassTheEffectsGate) {
    auto& audio = CreateManager<GatedAudioManager>();
    audio.allowed = false;
    helpers::UIWindowStateEvent open(true, true, "Shop");
    helpers::MessageBoxEvent box(true, true, 1);
    // ProcessEventNow delivers within the call, so the events can live on the stack. Both are of a
    // kind that makes a sound when the gate is open, so silence here comes from the gate.
    helpers::EventManager::ProcessEventNow(open);
    helpers::EventManager::ProcessEventNow(box);
    EXPECT_TRUE(m_recorder->Records().empty());
}

TEST_F(BaseAudioManager2DTest, LookupsFindTheFirstOfDuplicateIds) {
    // The duplicate goes behind the entry from SetUp, and before the manager is created so that
    // its map sees both. Its clip name differs and its volume is 1 instead of 0.5, which shows
    // which entry won.
    m_table->m_dataArray.push_back(Entry("click", Tone("click-again", 0.1f)));
    ASSERT_NE(m_table->GetById("click"), nullptr);
    EXPECT_EQ(m_table->GetById("click")->m_clip->Name(), "click");
    EXPECT_EQ(m_table->GetById("missing"), nullptr);

    BaseAudioManager2D& audio = CreateManager();
    ASSERT_NE(audio.GetSoundData("click"), nullptr);
    EXPECT_EQ(audio.GetSoundData("click")->m_clip->Name(), "click");
    EXPECT_FLOAT_EQ(audio.GetSoundData("click")->m_volume, 0.5f);
    // The map is built once: later table edits do not change what plays.
    m_table->m_dataArray.clear();
    audio.PlaySound("click");
    ASSERT_EQ(Played(), std::vector<std::string>{"click"});
}

TEST_F(BaseAudioManager2DTest, AManagerWithoutTableOrMusicSourceStaysQuiet) {
    std::unique_ptr<GameObject> tmpl = GameObject::CreateDetached("Bare");
    tmpl->AddComponent<BaseAudioManager2D>();
    auto* audio = Instantiate(*tmpl)->GetComponent<BaseAudioManager2D>();
    // The warning is there before any frame has run, so it comes from creating the copy. It names
    // the object so that the faulty one can be found in a scene.
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "no AudioSource on 'Bare'"));
    audio->PlaySound("click");
    audio->StartLoopSound("hum");
    // Music calls have no source to act on here, and sound calls find no table. All of them must
    // return without a play.
    audio->PlayMusic("song");
    audio->SetMusicEnabled(false);
    audio->OnApplicationFocus(false);
    Frames(2);
    EXPECT_TRUE(m_recorder->Records().empty());
    EXPECT_EQ(audio->MusicSource(), nullptr);
}

TEST_F(BaseAudioManager2DTest, ButtonSoundsGoThroughTheLiveManager) {
    auto* button = GameObject::Create("Button")->AddComponent<helpers::ButtonSoundHandler>();
    PointerEventData pointer;
    button->OnPointerDown(pointer); // no manager yet: nothing, no failure
    EXPECT_TRUE(m_recorder->Records().empty());

    CreateManager();
    // The button was created before any manager existed, and it works now, so it looks up the
    // manager at each press instead of keeping one from its creation.
    button->OnPointerDown(pointer);
    button->OnPointerUp(pointer);
    EXPECT_EQ(Played(), (std::vector<std::string>{names::button_click, names::button_click_release}));
}

TEST_F(BaseAudioManager2DTest, ADestroyedManagerIsNoLongerTheInstanceNorAListener) {
    BaseAudioManager2D& audio = CreateManager();
    Destroy(&audio.GetGameObject());
    // The frame lets the destruction take effect. From here on the reference to the manager
    // dangles, so the checks use only the static instance, the bus and the recorder.
    Frames(1);
    EXPECT_EQ(BaseAudioManager2D::InstanceBase(), nullptr);
    helpers::UIWindowStateEvent open(true, true, "Shop");
    // An opening window would be heard with a live manager. A listener left on the bus would be
    // called on a destroyed object here.
    helpers::EventManager::ProcessEventNow(open); // must not reach the destroyed manager
    EXPECT_TRUE(m_recorder->Records().empty());
}

} // namespace
