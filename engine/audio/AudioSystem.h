// AudioSystem: the engine service that owns the audio backend (the SDL2_mixer device, or the
// recording backend when running headless or without a sound device) and advances it in step 1 of
// every frame with the frame's unscaled time. Audio sources find it through the running engine.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

#include <memory>

namespace engine {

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

private:
    std::unique_ptr<IAudioBackend> m_backend;
};

} // namespace engine
