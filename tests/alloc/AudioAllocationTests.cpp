// Sounds in steady play allocate nothing: one-shot sources reuse the memory of finished ones, and
// the recording backend writes clip names in only when its records are read.
#include "AllocationCounter.h"
#include "EngineFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "helpers/EventManager.h"
#include "helpers/audio/BaseAudioManager2D.h"

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using app::AllocationCount;

namespace {

class AudioAllocationTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        helpers::EventManager::ResetForTests();
        auto backend = std::make_unique<RecordingAudioBackend>();
        m_recorder = backend.get();
        Engine().AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    }
    void TearDown() override {
        EngineFixture::TearDown();
        helpers::EventManager::ResetForTests();
    }

    static helpers::SoundData Entry(const std::string& id, float seconds) {
        helpers::SoundData data;
        data.m_ID = id;
        // A path longer than a short string's inline room, as real clips have.
        data.m_clip =
            AudioClip::Create("sounds/effects/" + id + ".wav",
                              std::vector<float>(static_cast<size_t>(seconds * 8000), 0.25f), 1, 8000);
        return data;
    }

    RecordingAudioBackend* m_recorder = nullptr;
};

TEST_F(AudioAllocationTest, OneShotsAndALoopInSteadyPlayAllocateNothing) {
    auto table = std::make_shared<helpers::SoundTable>();
    table->m_dataArray = {Entry("tick", 0.05f), Entry("hum", 0.3f)};
    std::unique_ptr<GameObject> tmpl = GameObject::CreateDetached("Audio");
    tmpl->AddComponent<AudioSource>()->m_playOnAwake = false;
    tmpl->AddComponent<helpers::BaseAudioManager2D>()->m_soundTable = table;
    auto& audio = *Instantiate(*tmpl)->GetComponent<helpers::BaseAudioManager2D>();

    // Two ticks every few frames (overlapping, each on its own source) and a loop started and
    // stopped: the lists and the pool of sources reach their working size first.
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            if (i % 4 == 0) {
                audio.PlaySound("tick");
                audio.PlaySound("tick");
            }
            if (i % 30 == 0) {
                audio.StartLoopSound("hum");
            } else if (i % 30 == 15) {
                audio.StopLoopSound("hum");
            }
            Frames(1);
        }
    };
    play(60);
    const size_t playsBefore = m_recorder->Records().size();
    const uint64_t before = AllocationCount();
    play(120);
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_LE(audio.OneShotSources().size(), 6u) << "finished one-shots are still removed";

    const auto& records = m_recorder->Records();
    ASSERT_EQ(records.size(), playsBefore + 64u); // 60 ticks, 4 loop starts
    for (size_t i = playsBefore; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].clip, records[i].loop ? "sounds/effects/hum.wav" : "sounds/effects/tick.wav");
    }
}

} // namespace
