// IAudioBackend: what plays the sounds of audio sources. A voice is one playing clip; its id stays
// unique for the backend's life, so a finished voice is never confused with a later one. Two
// implementations: the SDL2_mixer one and the recording one of headless runs (silent, but it keeps
// time exactly as a device would and writes down what played and for how long).
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

using VoiceId = uint64_t; ///< 0: no voice

struct VoiceParams {
    float volume = 1.f; ///< 0 to 1
    bool loop = false;
    float pitch = 1.f; ///< playback speed; 2 plays an octave higher in half the time
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    /// Starts the clip; 0 when it cannot be played (logged).
    virtual VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// Started and neither stopped nor run to its end (paused voices count).
    virtual bool IsActive(VoiceId voice) const = 0;
    /// Seconds of the clip played so far (wrapping for loops).
    virtual float PlaybackTime(VoiceId voice) const = 0;
    /// Once per frame with the frame's unscaled seconds.
    virtual void Update(float unscaledDeltaTime) = 0;
    /// True when nothing is heard (the recording backend).
    virtual bool IsSilent() const = 0;
};

} // namespace engine
