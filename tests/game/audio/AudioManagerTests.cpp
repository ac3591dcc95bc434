// The game's audio manager: the settings gates, the game's own sounds at their moments in real
// levels, and the game scene's sound content (table, clips, music that starts by itself).
#include "testing/AssetOrNull.h"
#include "GameFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "game/audio/GameSoundNames.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"
#include "helpers/audio/BaseSoundNames.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using game::AudioManager;
namespace sounds = game::GameSoundNames;

namespace {

std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * 8000), 0.25f);
    return AudioClip::Create(name, samples, 1, 8000);
}

/// The headless game with an audio system whose backend records every voice played.
class RecordedAudioTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto backend = std::make_unique<RecordingAudioBackend>();
        m_recorder = backend.get();
        Engine().AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    }
    RecordingAudioBackend* m_recorder = nullptr;
};

class AudioManagerTest : public RecordedAudioTest {
protected:
    void SetUp() override {
        RecordedAudioTest::SetUp();

        // Clips named after their ids, so the recording reads as the ids played.
        auto table = std::make_shared<helpers::SoundTable>();
        for (const char* id : sounds::kAll) {
            const bool isLoop = std::string(id) == sounds::run_loop || std::string(id) == sounds::music;
            table->m_dataArray.push_back({id, Tone(id, isLoop ? 0.5f : 0.2f), 1.f});
        }
        table->m_dataArray.push_back({"hum", Tone("hum", 0.5f), 1.f});
        std::unique_ptr<GameObject> tmpl = GameObject::CreateDetached("AudioManager");
        auto* music = tmpl->AddComponent<AudioSource>();
        music->m_clip = table->GetById(sounds::music)->m_clip;
        tmpl->AddComponent<AudioManager>()->m_soundTable = table;
        m_audio = Instantiate(*tmpl)->GetComponent<AudioManager>();
        ASSERT_EQ(AudioManager::Instance(), m_audio);
    }

    game::Settings& LiveSettings() {
        game::SaveDataManager* saves = game::GameManager::SaveDataManager();
        EXPECT_NE(saves, nullptr);
        return saves->Data().m_settings;
    }
    /// Ids of the one-shots played so far (loops and music left out), in order.
    std::vector<std::string> OneShots() const {
        std::vector<std::string> ids;
        for (const auto& r : m_recorder->Records()) {
            if (!r.loop && r.clip != sounds::music) {
                ids.push_back(r.clip);
            }
        }
        return ids;
    }
    int Count(const std::string& id) const {
        const auto ids = OneShots();
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }
    bool RunLoopPlaying() const {
        AudioSource* loop = m_audio->LoopSource(sounds::run_loop);
        return loop && loop->IsPlaying();
    }

    AudioManager* m_audio = nullptr;
};

TEST_F(AudioManagerTest, SoundEffectsFollowTheSavedSetting) {
    auto humPlaying = [&] {
        return m_audio->LoopSource("hum") && m_audio->LoopSource("hum")->IsPlaying();
    };
    LiveSettings().sfxOn = false;
    m_audio->PlaySound(sounds::jump);
    m_audio->StartLoopSound("hum");
    EXPECT_TRUE(OneShots().empty());
    EXPECT_EQ(m_audio->LoopSource("hum"), nullptr);

    LiveSettings().sfxOn = true;
    m_audio->PlaySound(sounds::jump);
    m_audio->StartLoopSound("hum");
    EXPECT_EQ(OneShots(), std::vector<std::string>{sounds::jump});
    ASSERT_TRUE(humPlaying());

    LiveSettings().sfxOn = false; // what plays goes on; stopping still works
    Frames(2);
    EXPECT_TRUE(humPlaying());
    m_audio->StopLoopSound("hum");
    EXPECT_FALSE(humPlaying());
}

TEST_F(AudioManagerTest, MusicFollowsTheSavedSettingFromTheNextFrame) {
    Frames(1);
    AudioSource* music = m_audio->MusicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying()); // play-on-awake: no code starts the music
    EXPECT_TRUE(music->Loop());
    EXPECT_EQ(m_recorder->ActiveVoiceCount(), 1);
    const size_t plays = m_recorder->Records().size();
    EXPECT_TRUE(m_recorder->Records().back().loop);

    LiveSettings().musicOn = false;
    EXPECT_TRUE(music->IsPlaying()); // not before the next frame
    Frames(1);
    EXPECT_FALSE(music->Enabled());
    EXPECT_FALSE(music->IsPlaying());
    Frames(30);

    LiveSettings().musicOn = true;
    Frames(1);
    EXPECT_TRUE(music->Enabled());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(m_recorder->Records().size(), plays); // the same voice goes on
}

TEST_F(AudioManagerTest, TheRunLoopFollowsThePlayersHoldAndStopsAtTheFinishWithAFanfare) {
    LoadLevel("levels/Straight.prefab.json");
    Hold();
    Frames(10);
    EXPECT_FALSE(RunLoopPlaying()); // not before the level plays
    StartGameplay();
    Frames(10);
    ASSERT_TRUE(RunLoopPlaying());
    AudioSource* loop = m_audio->LoopSource(sounds::run_loop);

    Release();
    Frames(3);
    EXPECT_FALSE(RunLoopPlaying());
    Hold();
    Frames(3);
    EXPECT_TRUE(RunLoopPlaying());
    EXPECT_EQ(m_audio->LoopSource(sounds::run_loop), loop); // one source for the id, reused

    ASSERT_TRUE(RunUntil([&] { return Level().m_state() == game::LevelState::Won; }, 20.0));
    Frames(2);
    EXPECT_EQ(Count(sounds::win_fanfare), 1);
    EXPECT_EQ(Count(sounds::lose_sting), 0);
    EXPECT_EQ(Count(sounds::checkpoint), 0); // the start checkpoint was passed before play
    EXPECT_FALSE(RunLoopPlaying());
}

TEST_F(AudioManagerTest, AJumpOverAGapSoundsOnceOnTakeOffAndOnceOnLanding) {
    LoadLevel("levels/Gap.prefab.json");
    StartGameplay();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return Level().m_state() == game::LevelState::Won; }, 20.0));
    const std::vector<std::string> played = OneShots();
    EXPECT_EQ(Count(sounds::jump), 1);
    EXPECT_EQ(Count(sounds::land), 1);
    const auto jump = std::find(played.begin(), played.end(), sounds::jump);
    const auto land = std::find(played.begin(), played.end(), sounds::land);
    const auto win = std::find(played.begin(), played.end(), sounds::win_fanfare);
    EXPECT_TRUE(jump < land && land < win);
}

TEST_F(AudioManagerTest, OnlyARealFlightEndsWithALandingSound) {
    LoadLevel("levels/Straight.prefab.json");
    StartGameplay();
    Frames(1);
    game::Mover* mover = PlayerMover();
    ASSERT_NE(mover, nullptr);
    // Off the track and marked as jumping, as a jump leaves a runner; where the body is decides
    // whether the runner's ground ray calls it walking again.
    mover->m_splineMovement()->SetEnabled(false);
    mover->m_state = game::MovementState::FreeMovement;
    Rigidbody* body = mover->MainRigidbody();
    const Vector3 ground = body->Position();
    auto jumpFor = [&](int frames) {
        body->SetPosition(ground + Vector3(0.f, 5.f, 0.f));
        mover->m_animState = game::AnimState::Jumping;
        Frames(frames);
        ASSERT_EQ(mover->m_animState, game::AnimState::Jumping);
        body->SetPosition(ground);
        Frames(3);
        ASSERT_EQ(mover->m_animState, game::AnimState::Walking);
    };

    jumpFor(1); // back on the ground at once: a take-off, no landing
    EXPECT_EQ(Count(sounds::jump), 1);
    EXPECT_EQ(Count(sounds::land), 0);

    jumpFor(30); // half a second in the air
    EXPECT_EQ(Count(sounds::jump), 2);
    EXPECT_EQ(Count(sounds::land), 1);
}

TEST_F(AudioManagerTest, GrabbingABarSoundsTheHangAndLettingGoWithATouchSoundsAJump) {
    LoadLevel("levels/HangAndSwitch.prefab.json");
    StartGameplay();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return PlayerMover()->m_animState == game::AnimState::Jumping; }, 4.0));
    Release(); // carried into the bar by the jump
    ASSERT_TRUE(RunUntil([&] { return PlayerMover()->m_state == game::MovementState::Attached; }, 2.0));
    Frames(1);
    EXPECT_EQ(Count(sounds::hang), 1);
    EXPECT_EQ(Count(sounds::jump), 1); // the jump pad before the bar
    Frames(10);
    EXPECT_EQ(Count(sounds::hang), 1); // hanging on is heard once
    EXPECT_FALSE(RunLoopPlaying());

    Hold(); // lets go and jumps off the bar
    ASSERT_TRUE(RunUntil([&] { return PlayerMover()->m_state == game::MovementState::FreeMovement; }, 2.0));
    Frames(1);
    EXPECT_EQ(Count(sounds::jump), 2);
}

TEST_F(AudioManagerTest, ThePlayersLastDeathSoundsTheHitAndTheLoseSting) {
    LoadLevel("levels/Gap.prefab.json");
    StartGameplay();
    Hold();
    Frames(20);
    ASSERT_TRUE(RunLoopPlaying());
    ASSERT_NE(PlayerMover(), nullptr);
    PlayerMover()->Die(true);
    Frames(1);
    EXPECT_EQ(Level().m_state(), game::LevelState::Failed);
    EXPECT_EQ(OneShots(), (std::vector<std::string>{sounds::death_hit, sounds::lose_sting}));
    EXPECT_FALSE(RunLoopPlaying());
}

TEST_F(AudioManagerTest, ADeathWithLivesLeftSoundsTheHitAloneAndTheRespawnedRunnerIsHeardAgain) {
    LoadLevel("levels/Hazards.prefab.json"); // the player has 3 lives; spikes kill without a ragdoll
    StartGameplay();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return Count(sounds::death_hit) == 1; }, 10.0));
    EXPECT_EQ(Count(sounds::lose_sting), 0);
    Frames(1);
    EXPECT_FALSE(RunLoopPlaying()); // a dead runner does not run
    game::Mover* dead = PlayerMover();

    // After the respawn delay a fresh runner starts at the start checkpoint and runs again.
    ASSERT_TRUE(RunUntil([&] { return PlayerMover() && PlayerMover() != dead && RunLoopPlaying(); }, 5.0));
    EXPECT_EQ(Level().m_state(), game::LevelState::Playing);
    EXPECT_EQ(Count(sounds::checkpoint), 0);
}

TEST_F(AudioManagerTest, ACheckpointSoundsWhenPassedAndNotAgainWhenTheRunnerRespawnsThere) {
    LoadLevel("levels/Hazards.prefab.json");
    GameObject* spikes = GameObject::Find("Spikes");
    ASSERT_NE(spikes, nullptr);
    spikes->SetActive(false); // straight on to the middle checkpoint and into the hammer
    StartGameplay();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return Count(sounds::death_hit) == 1; }, 15.0));
    EXPECT_EQ(OneShots(), (std::vector<std::string>{sounds::checkpoint, sounds::death_hit}));
    game::Mover* dead = PlayerMover();
    ASSERT_TRUE(RunUntil([&] { return PlayerMover() && PlayerMover() != dead && RunLoopPlaying(); }, 5.0));
    Frames(30);
    EXPECT_EQ(Count(sounds::checkpoint), 1);
}

TEST_F(AudioManagerTest, ADestroyedManagerLeavesTheCallbacksItSubscribedTo) {
    LoadLevel("levels/Gap.prefab.json");
    StartGameplay();
    Destroy(&m_audio->GetGameObject());
    Frames(1);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    PlayerMover()->Die(true); // raises OnDeath and OnLevelFailed: must not reach the old manager
    Frames(1);
    EXPECT_TRUE(OneShots().empty());
}

/// The game scene's sound content as it ships.
class GameSoundContentTest : public RecordedAudioTest {
protected:
    void SetUp() override {
        RecordedAudioTest::SetUp();
        Assets::SetRoot(HOLDRUN_CONTENT_DIR);
    }
};

TEST_F(GameSoundContentTest, TheTableHasEveryIdWithAPlayableClip) {
    auto table =
        testing_support::AssetOrNull(Assets::Load<helpers::SoundTable>("audio/SoundTable.asset.json"));
    ASSERT_TRUE(table);
    const auto errors = Assets::TakeErrors();
    for (const auto& e : errors) {
        ADD_FAILURE() << e.ToString();
    }
    std::set<std::string> ids;
    for (const helpers::SoundData& data : table->m_dataArray) {
        EXPECT_TRUE(ids.insert(data.m_ID).second) << "duplicate id " << data.m_ID;
        ASSERT_TRUE(data.m_clip) << data.m_ID;
        EXPECT_GT(data.m_clip->Length(), 0.02f) << data.m_ID;
        EXPECT_LT(data.m_clip->Length(), data.m_ID == sounds::music ? 60.f : 2.f) << data.m_ID;
        EXPECT_GT(data.m_volume, 0.f) << data.m_ID;
        EXPECT_LE(data.m_volume, 1.f) << data.m_ID;
    }
    for (const char* id : helpers::BaseSoundNames::kAll) {
        EXPECT_TRUE(ids.count(id)) << id;
    }
    for (const char* id : sounds::kAll) {
        EXPECT_TRUE(ids.count(id)) << id;
    }
    // The run loop repeats at a walking cadence; the music is long enough not to nag.
    EXPECT_NEAR(table->GetById(sounds::run_loop)->m_clip->Length(), 0.5f, 0.01f);
    EXPECT_GE(table->GetById(sounds::music)->m_clip->Length(), 10.f);
}

TEST_F(GameSoundContentTest, TheAudioManagerTemplateStartsItsMusicLoopByItself) {
    auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("audio/AudioManager.prefab.json"));
    ASSERT_TRUE(prefab && prefab->Root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    Instantiate(*prefab);
    auto* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    Frames(60);
    AudioSource* music = audio->MusicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying());
    ASSERT_EQ(m_recorder->Records().size(), 1u);
    EXPECT_EQ(m_recorder->Records()[0].clip, "audio/music/music_loop.ogg");
    EXPECT_TRUE(m_recorder->Records()[0].loop);

    audio->PlaySound(helpers::BaseSoundNames::open_window);
    ASSERT_EQ(m_recorder->Records().size(), 2u);
    EXPECT_EQ(m_recorder->Records()[1].clip, "audio/sfx/open_window.wav");
    EXPECT_FALSE(m_log.Contains(LogLevel::Warning, "Audio"));
}

} // namespace
