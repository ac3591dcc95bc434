// AudioSource: plays an audio clip (non-positional), once or looping, at its volume and pitch.
// Play-on-awake sources start when they become enabled on an active object. A disabled source (or
// one on an inactive object) is silent: what it was playing pauses and resumes when it is enabled
// again; Play on a disabled source is refused with a warning. Destroying the source stops its sound.
// Volume changes apply at once; loop and pitch at the next Play.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"

#include <cstddef>
#include <memory>

namespace engine {

class AudioClip;

class AudioSource : public Behaviour {
    ENGINE_COMPONENT(AudioSource, Behaviour)
public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    /// Sources come and go with every one-shot sound: the memory of a destroyed source is kept for
    /// the next one instead of going back to the heap (main thread only, as every component).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    /// Does not stop what plays; the next Play uses the new clip.
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
    float Volume() const { return m_volume; }
    /// Clamped to [0, 1]; applies to the sound playing now.
    void SetVolume(float volume);
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool Mute() const { return m_mute; }
    void SetMute(bool mute);

    /// Starts the clip from its beginning (restarting it if it plays).
    void Play();
    void Stop();
    /// Holds the sound where it is; UnPause goes on from there.
    void Pause();
    void UnPause();
    /// Sounding now: started, not finished, not stopped, not paused, not held by disabling.
    bool IsPlaying() const;
    /// Seconds into the clip.
    float GetTime() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    AssetRef<AudioClip> m_clip;
    float m_volume = 1.f;
    bool m_loop = false;
    bool m_playOnAwake = true;
    float m_pitch = 1.f;
    bool m_mute = false;

private:
    IAudioBackend* Backend() const;
    float EffectiveVolume() const;

    VoiceId m_voice = 0;
    bool m_paused = false;        ///< by Pause()
    bool m_heldByDisable = false; ///< by OnDisable
};

} // namespace engine
