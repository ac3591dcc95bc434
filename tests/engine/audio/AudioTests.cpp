// Audio sources on the recording backend (timelines on the simulated clock) and on the real
// SDL2_mixer backend (dummy and disk drivers), clips from content, and the silent fallback when no
// sound device opens.
#include "testing/AssetOrNull.h"
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/EngineTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/content/Assets.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/platform/Backends.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

/// A mono sine clip of the given length.
std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds, int frequency = 22050) {
    // The sample count is cut to a whole number, so a clip can be up to one sample shorter than
    // asked: 0.25 s at 22050 Hz is 5512.5 samples and becomes 5512. Length checks therefore need a
    // small tolerance.
    std::vector<float> samples(size_t(seconds * float(frequency)));
    for (size_t i = 0; i < samples.size(); ++i) {
        // The amplitude of 0.5 is part of the contract with the disk driver test, which expects
        // output peaks near half of the 16-bit range.
        samples[i] = 0.5f * std::sin(float(i) * 2.f * 3.14159265f * 440.f / float(frequency));
    }
    return AudioClip::Create(name, samples, 1, frequency);
}

/// Sets an environment variable for the lifetime of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the environment changes.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set at all, which differs from being set to
        // an empty string, so the two cases are undone in different ways.
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Kept as a bare pointer and read again in the destructor, so the name must outlive the
    // object. The callers pass string literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Runs audio sources on the recorder, where sound time moves with the frames a test asks for.
// Frames(15, 0.02) is 0.3 s of sound however long the test itself takes, so positions can be
// compared closely.
class RecordedAudioTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        InstallHeadlessBackends(Engine());
        // The recorder belongs to the audio system, so this pointer is good only while that system
        // is installed. It is null when a real device plays, hence the check before a test starts.
        m_recorder = Engine().GetSystem<AudioSystem>()->Recorder();
        ASSERT_NE(m_recorder, nullptr);
    }
    AudioSource* Source(const std::shared_ptr<AudioClip>& clip, bool loop, bool playOnAwake) {
        // The source is set up on a detached template and then instantiated, so the clip and the
        // play on awake flag are in place when the live copy wakes. Setting them on a live object
        // would come too late for play on awake.
        std::unique_ptr<GameObject> t = GameObject::CreateDetached("Speaker");
        AudioSource* s = t->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(loop);
        s->m_playOnAwake = playOnAwake;
        m_speaker = Instantiate(*t);
        // Returns the component of the live copy. The pointer s belongs to the template, which is
        // destroyed when this function returns.
        return m_speaker->GetComponent<AudioSource>();
    }
    // Needs at least one record. A test that starts with play on awake off must call Play before
    // it uses this.
    const RecordingAudioBackend::Record& Last() const { return m_recorder->Records().back(); }

    RecordingAudioBackend* m_recorder = nullptr;
    GameObject* m_speaker = nullptr;
};

TEST_F(RecordedAudioTest, PlayOnAwakeRunsToTheEndOfItsClipAndIsRecorded) {
    AudioSource* s = Source(Tone("beep", 0.5f), false, true);
    ASSERT_EQ(m_recorder->Records().size(), 1u) << "play on awake starts the clip when the source appears";
    EXPECT_EQ(Last().clip, "beep");
    Frames(15, 0.02); // 0.3 s
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 0.3f, 1e-4f);
    Frames(15, 0.02); // 0.6 s: the clip ended at 0.5 s
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Last().outcome, RecordingAudioBackend::Outcome::Finished);
    // The frames add up to 0.6 s, but the record holds the 0.5 s that the clip lasts, so the time
    // past its end is not counted.
    EXPECT_NEAR(Last().playedSeconds, 0.5, 1e-4) << "only the rest of the clip is heard in its last frame";
    EXPECT_EQ(m_recorder->ActiveVoiceCount(), 0);
}

TEST_F(RecordedAudioTest, LoopGoesOnPastItsLengthUntilStopped) {
    AudioSource* s = Source(Tone("hum", 0.25f), true, false);
    EXPECT_TRUE(m_recorder->Records().empty()) << "no play on awake";
    s->Play();
    // 50 frames of 0.02 s against a clip of 0.25 s.
    Frames(50, 0.02); // 1 s: four times round
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(Last().loop);
    // GetTime is the place within the clip, while playedSeconds in the record below adds up over
    // the rounds and reaches 1.0.
    EXPECT_LT(s->GetTime(), 0.25f) << "a loop's time wraps";
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Last().outcome, RecordingAudioBackend::Outcome::Stopped);
    EXPECT_NEAR(Last().playedSeconds, 1.0, 1e-3);
    EXPECT_EQ(m_recorder->ActiveVoiceCount(), 0);
}

TEST_F(RecordedAudioTest, PauseAndDisableHoldTheSoundWhereItIs) {
    AudioSource* s = Source(Tone("music", 2.f), false, true);
    Frames(10, 0.02); // 0.2 s heard
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    Frames(10, 0.02);
    EXPECT_NEAR(s->GetTime(), 0.2f, 1e-4f) << "paused: no time passes";
    s->UnPause();
    Frames(10, 0.02); // 0.4 s heard

    // A disabled source is silent and paused; enabling it again goes on from there.
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    Frames(10, 0.02);
    EXPECT_NEAR(s->GetTime(), 0.4f, 1e-4f);
    // Play on a disabled source must leave the held sound alone. If it started a new one there
    // would be a second record, and the position of 0.4 s would be lost.
    s->Play();
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "Can not play a disabled audio source"));
    EXPECT_EQ(m_recorder->Records().size(), 1u) << "the refused Play started nothing";
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(m_recorder->Records().size(), 1u) << "the held sound resumes instead of a new play on awake";
    Frames(10, 0.02);
    // 0.4 s before the source was disabled plus 0.2 s since it was enabled. The frames in between
    // add nothing.
    EXPECT_NEAR(s->GetTime(), 0.6f, 1e-4f);

    // The same for deactivating the object; a sound paused before it stays paused afterwards.
    s->Pause();
    m_speaker->SetActive(false);
    m_speaker->SetActive(true);
    EXPECT_FALSE(s->IsPlaying());
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(Last().playedSeconds, 0.6, 1e-3);
}

TEST_F(RecordedAudioTest, PlayRestartsAndDestroyingTheSourceStopsItsSound) {
    AudioSource* s = Source(Tone("step", 1.f), false, true);
    Frames(10, 0.02);
    // Play on a sounding source ends the running sound as Stopped and opens a second record, so
    // index 0 is the old sound and Last() the new one.
    s->Play();
    ASSERT_EQ(m_recorder->Records().size(), 2u);
    EXPECT_EQ(m_recorder->Records()[0].outcome, RecordingAudioBackend::Outcome::Stopped);
    EXPECT_NEAR(s->GetTime(), 0.f, 1e-6f);
    s->SetVolume(3.f);
    EXPECT_FLOAT_EQ(s->Volume(), 1.f) << "volume is clamped to [0, 1]";
    s->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(Last().volume, 0.25f) << "volume changes reach the sound playing now";
    Destroy(m_speaker);
    // Gives Destroy a frame to take effect. From here on s must not be used, so the checks read
    // the recorder instead.
    Frames(1);
    EXPECT_EQ(m_recorder->ActiveVoiceCount(), 0);
    EXPECT_EQ(Last().outcome, RecordingAudioBackend::Outcome::Stopped);
}

TEST(AudioClipTest, ClipsLoadFromWavAndOggContentAndBrokenFilesAreContentErrors) {
    // This test has no engine fixture, so it registers the engine's types itself before it loads
    // assets.
    RegisterEngineTypes();
    const testing_support::ScratchDir dir{"holdrun-audio-clips"};
    const std::shared_ptr<AudioClip> made = Tone("made", 0.5f);
    // EncodedBytes holds a complete WAV file image, so writing it out gives a real file whose
    // format and length are known from Tone.
    ASSERT_TRUE(FileSystem::WriteAtomically((dir / "made.wav").string(),
                                            std::span<const uint8_t>(made->EncodedBytes())));
    // The Ogg file lies beside this source file and is found through __FILE__, so the source tree
    // must be present when the test runs.
    std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "tone.ogg", dir / "tone.ogg",
                               std::filesystem::copy_options::overwrite_existing);
    // The marks RIFF at byte 0 and WAVE at byte 8 make this look like a WAV file, so the failure
    // comes from reading its contents and not from an unknown format.
    ASSERT_TRUE(FileSystem::WriteAtomically((dir / "broken.wav").string(), std::string("RIFF....WAVEjunk")));
    ASSERT_TRUE(FileSystem::WriteAtomically((dir / "text.ogg").string(), std::string("not a sound")));
    Assets::SetRoot(dir.string());
    // Clearing the cache after the root changes keeps assets loaded from an earlier root from
    // answering for the same paths.
    Assets::ClearCache();

    AssetRef<AudioClip> wav = testing_support::AssetOrNull(Assets::Load<AudioClip>("made.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->Channels(), 1);
    EXPECT_EQ(wav->Frequency(), 22050);
    EXPECT_NEAR(wav->Length(), 0.5f, 1e-3f);
    AssetRef<AudioClip> ogg = testing_support::AssetOrNull(Assets::Load<AudioClip>("tone.ogg"));
    ASSERT_TRUE(ogg); // 0.25 s of 440 Hz, mono, 22050 Hz, made with sox
    EXPECT_EQ(ogg->Channels(), 1);
    EXPECT_EQ(ogg->Frequency(), 22050);
    EXPECT_NEAR(ogg->Length(), 0.25f, 0.01f);
    // Empties the error list, so what the loop below takes comes from the broken file it has just
    // loaded.
    Assets::TakeErrors();

    for (const char* bad : {"broken.wav", "text.ogg"}) {
        EXPECT_FALSE(testing_support::AssetOrNull(Assets::Load<AudioClip>(bad))) << bad;
        const std::vector<ContentError> errors = Assets::TakeErrors();
        ASSERT_FALSE(errors.empty()) << bad;
        EXPECT_NE(errors.front().ToString().find(bad), std::string::npos) << errors.front().ToString();
    }
    Assets::ClearCache();
}

TEST(AudioClipTest, BytesThatAreNoSoundGiveTheReasonAndNoClip) {
    const std::string riffJunk = "RIFF....WAVEjunk";
    const std::string oggJunk = "OggS and then no Vorbis stream";
    // The first two inputs, no bytes at all and a foreign file mark, fail when the format is
    // recognised. The last two carry a valid mark and fail in the decoder, which gives a different
    // reason.
    const struct {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {{}, "not a WAV or Ogg Vorbis file"},
        {{'I', 'D', '3', 4, 0}, "not a WAV or Ogg Vorbis file"},
        {std::vector<uint8_t>(riffJunk.begin(), riffJunk.end()), "not a readable WAV file ("},
        {std::vector<uint8_t>(oggJunk.begin(), oggJunk.end()), "not a readable Ogg Vorbis file (error "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromFileBytes(c.bytes);
        ASSERT_FALSE(clip.Ok());
        ASSERT_EQ(clip.Errors().size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        // The rest of the message holds the decoder's own detail and is left open.
        EXPECT_EQ(clip.Errors().front().rfind(c.reason, 0), 0u) << clip.ErrorText();
    }
    const std::shared_ptr<AudioClip> made = Tone("made", 0.1f);
    const Result<std::shared_ptr<AudioClip>> wav = AudioClip::FromFileBytes(made->EncodedBytes());
    ASSERT_TRUE(wav.Ok()) << wav.ErrorText();
    ASSERT_NE(wav.Value(), nullptr);
    // Encoding and decoding must give back the same samples exactly, not just a clip of the same
    // length.
    EXPECT_EQ(wav.Value()->Samples(), made->Samples());
}

// Runs sources on SDL2_mixer, where sound moves with the device and not with the frame time passed
// to Frames. Tests therefore wait in real time with WaitFor, and with generous limits.
class MixerAudioTest : public testing_support::EngineFixture {
protected:
    /// The mixer's backend on the named SDL audio driver, installed as the engine's audio system.
    MixerAudioBackend* OpenMixer(const char* driver) {
        // SDL reads the driver name when audio opens, so the variable is needed just for this call
        // and is put back on return.
        ScopedEnv env("SDL_AUDIODRIVER", driver);
        Result<std::unique_ptr<MixerAudioBackend>> mixer = MixerAudioBackend::Open();
        if (!mixer.Ok()) {
            // A fatal assertion can not be used in a function that returns a value, so this
            // records a failure and returns null. Callers assert on the pointer before going on.
            ADD_FAILURE() << "the " << driver << " audio driver did not open: " << mixer.ErrorText();
            return nullptr;
        }
        // Taken before the backend moves into the audio system, which owns it from then on. The
        // pointer is good until that system goes away.
        MixerAudioBackend* raw = mixer.Value().get();
        Engine().AddSystem(std::make_unique<AudioSystem>(std::move(mixer).Value()));
        return raw;
    }
    AudioSource* Source(const std::shared_ptr<AudioClip>& clip, bool loop) {
        GameObject* go = GameObject::Create("Speaker");
        AudioSource* s = go->AddComponent<AudioSource>();
        // The object is live before it has a clip, so play on awake is turned off and the tests
        // call Play themselves.
        s->m_playOnAwake = false;
        s->SetClip(clip);
        s->SetLoop(loop);
        return s;
    }
    /// Runs real-time frames until the condition holds or the time is up.
    template <class F> bool WaitFor(F&& condition, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // The frame runs before the condition is tested, so the condition sees the engine's
            // state after an update.
            Frames(1, 0.01);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(MixerAudioTest, SourcePlaysLoopsStopsAndCleansUpThroughTheMixer) {
    MixerAudioBackend* mixer = OpenMixer("dummy");
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->DriverName(), "dummy");
    EXPECT_FALSE(Engine().GetSystem<AudioSystem>()->Recorder()) << "a real device plays";

    AudioSource* once = Source(Tone("blip", 0.05f), false);
    once->Play();
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return !once->IsPlaying(); }, 3.0)) << "a one-shot ends with its clip";

    // Ogg Vorbis from content decodes on the device too.
    Result<std::vector<uint8_t>> oggBytes =
        FileSystem::ReadBytes((std::filesystem::path(__FILE__).parent_path() / "tone.ogg").string());
    ASSERT_TRUE(oggBytes);
    Result<std::shared_ptr<AudioClip>> oggClip = AudioClip::FromFileBytes(std::move(oggBytes).Value());
    ASSERT_TRUE(oggClip.Ok()) << oggClip.ErrorText();
    AudioSource* ogg = Source(oggClip.Value(), false);
    ASSERT_TRUE(ogg->Clip());
    ogg->Play();
    EXPECT_TRUE(ogg->IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return !ogg->IsPlaying(); }, 3.0));

    AudioSource* loop = Source(Tone("drone", 0.05f), true);
    loop->Play();
    // A frame of 0.01 s does not move the device on by four clip lengths, so the thread really
    // sleeps while the mixer plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // four lengths of the clip
    Frames(1, 0.01);
    EXPECT_TRUE(loop->IsPlaying()) << "a loop plays on past its length";
    loop->Pause();
    EXPECT_FALSE(loop->IsPlaying());
    loop->UnPause();
    EXPECT_TRUE(loop->IsPlaying());
    loop->Stop();
    EXPECT_FALSE(loop->IsPlaying());

    // Many overlapping one-shots get channels of their own, and destroying their sources ends them all.
    std::vector<AudioSource*> burst;
    // No frame runs inside this loop and each clip lasts 1 s, so the sounds overlap. SDL_mixer
    // starts with 8 channels by default, so the backend has to allocate more to reach 40.
    for (int i = 0; i < 40; ++i) {
        burst.push_back(Source(Tone("burst", 1.f), false));
        burst.back()->Play();
        EXPECT_TRUE(burst.back()->IsPlaying()) << i;
    }
    EXPECT_GE(mixer->ChannelCount(), 40);
    for (AudioSource* s : burst) {
        Destroy(&s->GetGameObject());
    }
    Frames(1, 0.01);
    EXPECT_EQ(mixer->ActiveVoiceCount(), 0);
    EXPECT_FALSE(m_log.Contains(LogLevel::Warning, "Audio:"));
}

TEST_F(MixerAudioTest, WhatPlaysIsReallyMixedIntoTheDeviceOutput) {
    const testing_support::ScratchDir dir{"holdrun-mixed-audio"};
    const std::string file = (dir / "mixed.raw").string();
    {
        // Must be set before the mixer opens, since the disk driver picks its output file then.
        ScopedEnv disk("SDL_DISKAUDIOFILE", file.c_str());
        MixerAudioBackend* mixer = OpenMixer("disk");
        ASSERT_NE(mixer, nullptr);
        AudioSource* s = Source(Tone("loud", 0.2f), false);
        s->Play();
        ASSERT_TRUE(WaitFor([&] { return !s->IsPlaying(); }, 3.0));
        // Replacing the engine also ends its objects and audio system, so mixer and s must not be
        // used after this line. The file is read after the block for the same reason.
        CreateEngine(EngineConfig{}); // closes the device, which flushes the file
    }
    const Result<std::vector<uint8_t>> read = FileSystem::ReadBytes(file);
    ASSERT_TRUE(read);
    const std::vector<uint8_t>& bytes = read.Value();
    // 4096 bytes are 1024 stereo frames, about 23 ms, which rules out an empty or barely started
    // file. The tone itself takes about 35000 bytes.
    ASSERT_GE(bytes.size(), 4096u);
    // 16-bit stereo at 44.1 kHz: the tone's amplitude of 0.5 shows as peaks near 16384.
    int peak = 0;
    // Steps through 16-bit samples of both channels. The bound i + 1 leaves out an odd last byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first. Bytes 0x00 and 0xC0 make 0xC000, which is -16384 as int16_t
        // and counts as a peak of 16384. Widening to int before abs keeps -32768 from overflowing.
        peak = std::max(peak, std::abs(int(int16_t(uint16_t(bytes[i]) | uint16_t(bytes[i + 1]) << 8))));
    }
    // The range leaves room for the change from 22050 Hz to the device rate, yet it fails on
    // silence, on a halved volume and on a tone mixed in twice.
    EXPECT_GT(peak, 12000);
    EXPECT_LT(peak, 20000);
}

TEST_F(MixerAudioTest, WithoutASoundDeviceTheGameGoesOnSilentlyAfterOneWarning) {
    std::unique_ptr<IAudioBackend> backend;
    {
        ScopedEnv env("SDL_AUDIODRIVER", "no-such-driver");
        backend = AudioSystem::OpenDeviceOrSilence();
    }
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->IsSilent());
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "no sound device could be opened"), 1);
    Engine().AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    AudioSource* s = Source(Tone("quiet", 0.5f), false);
    s->Play();
    EXPECT_TRUE(s->IsPlaying()) << "silent, but timed like a device";
    // 0.8 s of simulated time is enough to end a clip of 0.5 s, with no waiting in real time.
    Frames(40, 0.02);
    EXPECT_FALSE(s->IsPlaying());
    // Counts warnings of any text, so playing on the silent backend must not add one to the
    // warning from opening it.
    EXPECT_EQ(m_log.Count(LogLevel::Warning), 1);
}

} // namespace
