// MixerAudioBackend: plays voices on SDL2_mixer channels (44.1 kHz stereo, 16-bit). Clips are
// decoded on first play and kept until their asset is gone; a pitch other than 1 plays a resampled
// copy. Channels are added when every one is busy.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Result.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend final : public IAudioBackend {
public:
    /// Opens SDL's audio device through the mixer; the backend (never null), or why there is none.
    static Result<std::unique_ptr<MixerAudioBackend>> Open();
    ~MixerAudioBackend() override;

    VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsActive(VoiceId voice) const override;
    float PlaybackTime(VoiceId voice) const override;
    void Update(float unscaledDeltaTime) override;
    bool IsSilent() const override { return false; }

    int ChannelCount() const { return static_cast<int>(m_channels.size()); }
    /// Channels playing (or paused) now.
    int ActiveVoiceCount() const;
    /// The device's driver ("pulseaudio", "dummy", "disk"...).
    const std::string& DriverName() const { return m_driver; }

private:
    MixerAudioBackend() = default;
    struct Channel {
        uint64_t generation = 0;
        Mix_Chunk* chunk = nullptr;
        double position = 0.0;
        float length = 0.f;
        float pitch = 1.f;
        bool loop = false;
        bool paused = false;
    };
    struct Decoded {
        std::weak_ptr<AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
        struct Pitched {
            float pitch;
            Mix_Chunk* chunk;
            std::vector<uint8_t> samples;
        };
        std::vector<Pitched> pitched;
    };
    Channel* Find(VoiceId voice);
    const Channel* Find(VoiceId voice) const;
    Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip, float pitch);
    void Sweep();
    static void FreeChunks(Decoded& decoded);

    std::vector<Channel> m_channels;
    std::unordered_map<const AudioClip*, Decoded> m_decoded;
    uint16_t m_format = 0;
    int m_deviceChannels = 2;
    std::string m_driver;
    int m_updates = 0;
    bool m_pitchWarned = false;
};

} // namespace engine
