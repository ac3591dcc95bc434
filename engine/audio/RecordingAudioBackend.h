// RecordingAudioBackend: the silent backend of headless runs, tests and machines without a sound
// device. Voices advance with the frame's unscaled time (times the pitch) and end with their clip
// unless they loop; every play is written down with what played, when, and for how long.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <string>
#include <vector>

namespace engine {

class RecordingAudioBackend final : public IAudioBackend {
public:
    enum class Outcome { Playing, Finished, Stopped };
    struct Record {
        VoiceId voice;
        std::string clip; ///< the clip's path or name
        float volume;
        bool loop;
        float pitch;
        double startTime;     ///< the backend's clock (sum of the unscaled frame times) at the start
        double playedSeconds; ///< audio time heard so far (pauses excluded)
        Outcome outcome;
    };

    RecordingAudioBackend();

    VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsActive(VoiceId voice) const override;
    float PlaybackTime(VoiceId voice) const override;
    void Update(float unscaledDeltaTime) override;
    bool IsSilent() const override { return true; }

    /// Every play since the start (or the last ClearRecords), in order. The clip names are written
    /// in when the records are read, so that a play allocates nothing.
    const std::vector<Record>& Records() const;
    void ClearRecords();
    int ActiveVoiceCount() const { return static_cast<int>(m_voices.size()); }
    /// Sum of the frame times seen.
    double Clock() const { return m_clock; }

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<AudioClip> clip;
        size_t record; ///< index into m_records, or SIZE_MAX after ClearRecords
        float length;
        float pitch;
        bool loop;
        bool paused;
        double position; ///< seconds into the clip
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void End(size_t voiceIndex, Outcome outcome);

    std::vector<Voice> m_voices;
    /// Mutable: Records() names the records added since it last ran.
    mutable std::vector<Record> m_records;
    /// The clip of each record not yet named, by record index from m_namedRecords on.
    mutable std::vector<std::shared_ptr<AudioClip>> m_unnamedClips;
    mutable size_t m_namedRecords = 0;
    VoiceId m_nextId = 1;
    double m_clock = 0.0;
};

} // namespace engine
