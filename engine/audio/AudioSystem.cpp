// The audio service and the choice of backend.
#include "engine/audio/AudioSystem.h"

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace engine {

// Owns one backend for its whole life and moves its clock forward on each PollEvents. A null
// backend is replaced by the recording one here, so the other methods use m_backend without
// checking it.
AudioSystem::AudioSystem(std::unique_ptr<IAudioBackend> backend) : m_backend(std::move(backend)) {
    if (!m_backend) {
        m_backend = std::make_unique<RecordingAudioBackend>();
    }
}

void AudioSystem::PollEvents() {
    m_backend->Update(Time::UnscaledDeltaTime());
}

RecordingAudioBackend* AudioSystem::Recorder() {
    // The cast yields null for any other kind of backend, so callers must check the result.
    return dynamic_cast<RecordingAudioBackend*>(m_backend.get());
}

std::unique_ptr<IAudioBackend> AudioSystem::OpenDeviceOrSilence() {
    return DeviceOrSilence(MixerAudioBackend::Open());
}

std::unique_ptr<IAudioBackend>
AudioSystem::DeviceOrSilence(Result<std::unique_ptr<MixerAudioBackend>> mixer) {
    // A failed open is logged and not passed on, so the caller gets a usable backend either way.
    if (mixer.Ok()) {
        return std::move(mixer).Value();
    }
    Debug::LogWarning("Audio: no sound device could be opened (" + mixer.ErrorText() +
                      "); the game goes on silently");
    return std::make_unique<RecordingAudioBackend>();
}

} // namespace engine
