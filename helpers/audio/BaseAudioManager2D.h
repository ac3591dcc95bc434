// BaseAudioManager2D: plays every sound of the game by name from its sound table. One-shots get a
// fresh audio source each (so a sound can overlap itself) that is removed once it has finished;
// looped sounds keep one source per id for the manager's life; the audio source on the manager's
// own object plays the music. UI and skin events of the event bus become the standard sounds of
// BaseSoundNames. All sounds are non-positional: every source lives on the manager's object.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "helpers/IEventListener.h"
#include "helpers/StringMap.h"
#include "helpers/audio/SoundData.h"
#include "helpers/audio/SoundTable.h"

#include <string_view>
#include <vector>

namespace helpers {

class BaseAudioManager2D : public engine::Behaviour, public IEventListener {
    ENGINE_COMPONENT(BaseAudioManager2D, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<BaseAudioManager2D>& t);

    /// Ids of the skin events (raised by the skin system) the manager plays sounds for.
    static constexpr uint32_t kSkinUnlockedEventId = 0x7F09B6ACu;
    static constexpr uint32_t kSkinEquippedEventId = 0x93E3233Cu;
    /// Room reserved for one-shots playing at once before the list grows.
    static constexpr size_t kInitialOneShotCapacity = 100;

    /// The live audio manager (set on creation), or null.
    static BaseAudioManager2D* InstanceBase() { return s_instanceBase.Get(); }
    /// PlaySound on the instance; nothing without one (a scene without audio stays silent).
    static void Play(std::string_view soundId) {
        if (BaseAudioManager2D* audio = InstanceBase()) {
            audio->PlaySound(soundId);
        }
    }

    /// Designer-set; read once on creation.
    engine::AssetRef<SoundTable> m_soundTable;

    void Awake() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

    /// Whether PlaySound and StartLoopSound may play (always, in the base).
    virtual bool IsAllowedToPlaySounds();
    /// A one-shot on a new source; unknown or empty ids are ignored.
    virtual void PlaySound(std::string_view soundId);
    /// Starts the id's looping source (created on first use) unless it already plays.
    virtual void StartLoopSound(std::string_view soundId);
    /// Stops the id's looping source, if it has one; it stays for the next start. Not gated.
    virtual void StopLoopSound(std::string_view soundId);
    /// Plays the sound on the music source (an unknown or empty id stops the music). Not gated.
    virtual void PlayMusic(std::string_view soundId);
    virtual void StopMusic();
    /// Switches the music source component on or off (off holds what it plays).
    virtual void SetMusicEnabled(bool musicEnabled);
    void OnEvent(BaseEvent& baseEvent) override;

    /// The table's entry for the id, or null (also for an empty id).
    const SoundData* GetSoundData(std::string_view soundId) const;

    /// The one-shot sources playing or not yet cleaned up, oldest first.
    const std::vector<engine::Ref<engine::AudioSource>>& OneShotSources() const { return m_audioSourceList; }
    /// The looping source of the id, or null when it has none.
    engine::AudioSource* LoopSource(std::string_view soundId) const;
    engine::AudioSource* MusicSource() const { return m_musicAudioSource.Get(); }

private:
    /// The id's entry when sounds may play now (IsAllowedToPlaySounds), else null.
    const SoundData* PlayableSoundData(std::string_view soundId);
    /// A new source on the manager's object, playing the sound now.
    engine::AudioSource* PlayOnNewSource(const SoundData& data, bool loop);

    static engine::Ref<BaseAudioManager2D> s_instanceBase;

    std::vector<engine::Ref<engine::AudioSource>> m_audioSourceList;
    StringMap<engine::Ref<engine::AudioSource>> m_loopAudioSources;
    StringMap<SoundData> m_soundDataCache;
    engine::Ref<engine::AudioSource> m_musicAudioSource;
};

} // namespace helpers
