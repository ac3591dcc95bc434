// The audio service and the choice of backend.
#include "engine/audio/AudioSystem.h"

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
AudioSystem* s_current = nullptr;
}

AudioSystem::AudioSystem(std::unique_ptr<IAudioBackend> backend) : m_backend(std::move(backend)) {
    if (!m_backend) {
        m_backend = std::make_unique<RecordingAudioBackend>();
    }
    s_current = this;
}

AudioSystem::~AudioSystem() {
    if (s_current == this) {
        s_current = nullptr;
    }
}

AudioSystem* AudioSystem::Current() {
    return s_current;
}

void AudioSystem::PollEvents() {
    m_backend->Update(Time::UnscaledDeltaTime());
}

RecordingAudioBackend* AudioSystem::Recorder() {
    return dynamic_cast<RecordingAudioBackend*>(m_backend.get());
}

std::unique_ptr<IAudioBackend> AudioSystem::OpenDeviceOrSilence() {
    std::string error;
    if (auto mixer = MixerAudioBackend::Open(&error)) {
        return mixer;
    }
    Debug::LogWarning("Audio: no sound device could be opened (" + error + "); the game goes on silently");
    return std::make_unique<RecordingAudioBackend>();
}

} // namespace engine
