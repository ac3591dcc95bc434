// Audio sources: one voice at a time on the audio system's backend.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
// Drives at most one backend voice per source and recycles the memory of destroyed sources. Play
// gets a voice id from the backend, and the other methods pass that id back until it is dropped.
// Two separate flags record why a voice is silent, a Pause call or the source being disabled, and
// the backend resumes it only when neither holds. The backend is looked up at each use rather than
// stored, so each method copes with there being none.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace engine {

namespace {
// Shared by all sources, so the warning appears once per run and not once per source.
bool s_warnedNoAudio = false;

/// Destroyed sources' memory, linked through its first bytes; bounded so that a burst of sounds
/// does not hold on to memory for ever.
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* s_freeBlocks = nullptr;
int s_freeBlockCount = 0;
constexpr int kMaxFreeBlocks = 128;
// The link is written into the dead object's own memory, so the object must be large enough to
// hold it.
static_assert(sizeof(AudioSource) >= sizeof(FreeBlock));

/// The running engine's backend, or null (without a warning).
IAudioBackend* CurrentBackend() {
    AudioSystem* system = Engine::RunningSystem<AudioSystem>();
    return system ? &system->Backend() : nullptr;
}
} // namespace

// Takes the most recently freed block, or asks the heap when the list is empty. Only the exact
// size is served from the list, because a derived class needs a larger or different block.
void* AudioSource::operator new(std::size_t size) {
    if (size == sizeof(AudioSource) && s_freeBlocks) {
        FreeBlock* block = s_freeBlocks;
        ASAN_UNPOISON_MEMORY_REGION(block, size);
        s_freeBlocks = block->next;
        --s_freeBlockCount;
        return block;
    }
    return ::operator new(size);
}

void AudioSource::operator delete(void* p, std::size_t size) noexcept {
    // A derived class's object has another size: it goes back to the heap.
    if (!p || size != sizeof(AudioSource) || s_freeBlockCount >= kMaxFreeBlocks) {
        ::operator delete(p);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = s_freeBlocks;
    s_freeBlocks = block;
    ++s_freeBlockCount;
    // Under the address sanitizer a use of a destroyed source is still caught.
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(block) + sizeof(FreeBlock), size - sizeof(FreeBlock));
}

// Only the settings are listed. The voice id and the two pause flags belong to the running sound
// and stay out.
void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("m_clip", &AudioSource::m_clip)
        .Field("m_volume", &AudioSource::m_volume)
        .Field("m_loop", &AudioSource::m_loop)
        .Field("m_playOnAwake", &AudioSource::m_playOnAwake)
        .Field("m_pitch", &AudioSource::m_pitch)
        .Field("m_mute", &AudioSource::m_mute);
}

IAudioBackend* AudioSource::Backend() const {
    IAudioBackend* backend = CurrentBackend();
    if (!backend && !s_warnedNoAudio) {
        s_warnedNoAudio = true;
        Debug::LogWarning("AudioSource: the engine has no audio system; sounds are neither played nor timed");
    }
    return backend;
}

// Clamps again although SetVolume does, since m_volume is public and reflected and can be set
// without going through it.
float AudioSource::EffectiveVolume() const {
    return m_mute ? 0.f : std::clamp(m_volume, 0.f, 1.f);
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.f, 1.f);
    // Without a voice the backend is not even asked for, so setting the volume of an idle source
    // does not trigger the no-audio warning.
    if (IAudioBackend* b = m_voice ? Backend() : nullptr) {
        b->SetVolume(m_voice, EffectiveVolume());
    }
}

void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    SetVolume(m_volume);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source (on '" + GetGameObject().Name() + "')");
        return;
    }
    IAudioBackend* b = Backend();
    if (!b) {
        return;
    }
    // The old voice is stopped before the clip is checked, so Play with no clip still ends the
    // previous sound.
    if (m_voice) {
        b->Stop(m_voice);
        m_voice = 0;
    }
    m_paused = false;
    m_heldByDisable = false;
    if (!m_clip) {
        return;
    }
    // A pitch of zero or less is replaced by 1, because playback can neither stand still nor run
    // backwards.
    m_voice = b->Play(m_clip, VoiceParams{EffectiveVolume(), m_loop, m_pitch > 0.f ? m_pitch : 1.f});
}

// Also works on a disabled source: clearing m_heldByDisable means the next OnEnable has no held
// voice to resume.
void AudioSource::Stop() {
    if (m_voice) {
        if (IAudioBackend* b = Backend()) {
            b->Stop(m_voice);
        }
        m_voice = 0;
    }
    m_paused = false;
    m_heldByDisable = false;
}

void AudioSource::Pause() {
    if (!m_voice || m_paused) {
        return;
    }
    m_paused = true;
    // A voice held by OnDisable is already paused in the backend. Only the flag changes then, and
    // OnEnable reads it to leave the voice paused.
    if (IAudioBackend* b = Backend(); b && !m_heldByDisable) {
        b->SetPaused(m_voice, true);
    }
}

void AudioSource::UnPause() {
    if (!m_voice || !m_paused) {
        return;
    }
    m_paused = false;
    // While the source is disabled the voice must stay silent, so resuming it is left to OnEnable.
    if (IAudioBackend* b = Backend(); b && !m_heldByDisable) {
        b->SetPaused(m_voice, false);
    }
}

bool AudioSource::IsPlaying() const {
    if (!m_voice || m_paused || m_heldByDisable) {
        return false;
    }
    const IAudioBackend* b = CurrentBackend();
    // A sound that ran to its end leaves its id in m_voice, so the backend has the last word.
    return b && b->IsActive(m_voice);
}

float AudioSource::GetTime() const {
    const IAudioBackend* b = m_voice ? CurrentBackend() : nullptr;
    return b ? b->PlaybackTime(m_voice) : 0.f;
}

void AudioSource::OnEnable() {
    IAudioBackend* b = CurrentBackend();
    if (m_heldByDisable) {
        m_heldByDisable = false;
        if (b && m_voice && b->IsActive(m_voice)) {
            if (!m_paused) {
                b->SetPaused(m_voice, false);
            }
            // The held sound goes on, or stays paused by Pause. Returning here keeps play-on-awake
            // from restarting it from the beginning.
            return;
        }
        m_voice = 0;
    }
    if (m_playOnAwake && !(m_voice && b && b->IsActive(m_voice))) {
        Play();
    }
}

// Holds a voice that is still active, including one paused by Pause. The id of a finished voice is
// dropped instead, so enabling the source again can start play-on-awake afresh.
void AudioSource::OnDisable() {
    if (!m_voice) {
        return;
    }
    IAudioBackend* b = CurrentBackend();
    if (b && b->IsActive(m_voice)) {
        m_heldByDisable = true;
        b->SetPaused(m_voice, true);
    } else {
        m_voice = 0;
    }
}

void AudioSource::OnDestroy() {
    if (m_voice) {
        // Uses the lookup that does not warn, since a source may be destroyed when no audio system
        // is running.
        if (IAudioBackend* b = CurrentBackend()) {
            b->Stop(m_voice);
        }
        m_voice = 0;
    }
}

} // namespace engine
