// AudioSystem: the engine service that owns the audio backend (the SDL2_mixer device, or the
// recording backend when running headless or without a sound device) and advances it in step 1 of
// every frame with the frame's unscaled time. Audio sources find it through the running engine.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"

#include <memory>

namespace engine {

class MixerAudioBackend;
class RecordingAudioBackend;

class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<IAudioBackend> backend);

    SystemRank Rank() const override { return SystemRank::Audio; }
    void PollEvents() override;

    IAudioBackend& Backend() { return *m_backend; }
    /// The recording backend, or null when a real device plays.
    RecordingAudioBackend* Recorder();

    /// The SDL2_mixer backend when a device opens, else (after one warning) the recording one.
    static std::unique_ptr<IAudioBackend> OpenDeviceOrSilence();
    /// The same choice for a device opened elsewhere (MixerAudioBackend::Open, on another thread).
    static std::unique_ptr<IAudioBackend> DeviceOrSilence(Result<std::unique_ptr<MixerAudioBackend>> opened);

private:
    std::unique_ptr<IAudioBackend> m_backend;
};

} // namespace engine
