// The audio manager base: sound lookups through the id map, one-shot sources and their cleanup,
// looping sources by id, the music source, and the event reactions.
#include "helpers/audio/BaseAudioManager2D.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/EventManager.h"
#include "helpers/audio/BaseSoundNames.h"
#include "helpers/ui/MessageBoxEvent.h"
#include "helpers/ui/UIWindowStateEvent.h"

namespace helpers {

// Sound ids become playing audio sources here. Awake copies the sound table into a map, and each
// later lookup reads that map, so before Awake no id resolves. PlaySound and StartLoopSound look
// ids up through the permission check in PlayableSoundData, while PlayMusic asks GetSoundData
// directly. One-shot sources wait in a list that LateUpdate sweeps, looping sources stay in a map
// by id, and OnEvent feeds bus events into PlaySound.
engine::Ref<BaseAudioManager2D> BaseAudioManager2D::s_instanceBase;

void BaseAudioManager2D::Reflect(engine::TypeBuilder<BaseAudioManager2D>& t) {
    t.Field("m_soundTable", &BaseAudioManager2D::m_soundTable);
}

void BaseAudioManager2D::Awake() {
    // The latest manager to wake takes over the shared reference, even when an earlier one still
    // holds it.
    s_instanceBase = this;
    m_audioSourceList.reserve(kInitialOneShotCapacity);

    m_musicAudioSource = GetComponent<engine::AudioSource>();
    if (engine::AudioSource* music = m_musicAudioSource.Get()) {
        // Read before the flag is set; afterwards it would be true in every case and the restart
        // below would never run.
        const bool wasLooping = music->Loop();
        music->SetLoop(true);
        // A play-on-awake source placed before the manager started before this: the loop flag takes
        // effect at the next Play, so restart it now (nothing has been heard yet) to keep it looping.
        if (!wasLooping && music->IsPlaying()) {
            music->Play();
        }
    } else {
        engine::Debug::LogWarning("BaseAudioManager2D: no AudioSource on '" + GetGameObject().Name() +
                                  "' to play the music; music stays silent");
    }

    // Without a table the map stays empty: sounds are ignored, and PlayMusic stops the music for
    // whatever id it gets.
    if (m_soundTable) {
        m_soundDataCache.reserve(m_soundTable->m_dataArray.size());
        for (const SoundData& data : m_soundTable->m_dataArray) {
            // emplace keeps the first of duplicate ids, as the table's own lookup does.
            m_soundDataCache.emplace(data.m_ID, data);
        }
    }

    EventManager::AddListener(*this, MessageBoxEvent::ID);
    EventManager::AddListener(*this, UIWindowStateEvent::ID);
    EventManager::AddListener(*this, UIMessageBoxClickedEvent::ID);
    EventManager::AddListener(*this, kSkinUnlockedEventId);
    EventManager::AddListener(*this, kSkinEquippedEventId);
}

// Drops finished one-shots. The index is tested and then decremented, so three entries are visited
// as 2, 1, 0 and an empty list is not entered. Erasing entry 1 moves only the former entry 2,
// which was already checked.
void BaseAudioManager2D::LateUpdate() {
    // Backwards, so that taking an entry out does not skip the next one.
    for (size_t i = m_audioSourceList.size(); i-- > 0;) {
        engine::AudioSource* source = m_audioSourceList[i].Get();
        if (source && source->IsPlaying()) {
            continue;
        }
        // A null reference means the source is already gone, so only its list entry needs
        // removing.
        if (source) {
            engine::Destroy(source);
        }
        // Erasing in place, rather than swapping with the last entry, keeps the oldest-first order
        // that OneShotSources promises.
        m_audioSourceList.erase(m_audioSourceList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void BaseAudioManager2D::OnApplicationFocus(bool focused) {
    if (engine::AudioSource* music = m_musicAudioSource.Get()) {
        if (focused) {
            music->UnPause();
        } else {
            music->Pause();
        }
    }
}

void BaseAudioManager2D::OnDestroy() {
    // If another manager has taken over since, its reference must survive this one's destruction.
    if (s_instanceBase.Get() == this) {
        s_instanceBase = nullptr;
    }
}

bool BaseAudioManager2D::IsAllowedToPlaySounds() {
    return true;
}

// The result points into the map, which is filled only in Awake, so callers get the entry itself
// and not a copy.
const SoundData* BaseAudioManager2D::GetSoundData(std::string_view soundId) const {
    if (soundId.empty()) {
        return nullptr;
    }
    const auto it = m_soundDataCache.find(soundId);
    return it == m_soundDataCache.end() ? nullptr : &it->second;
}

const SoundData* BaseAudioManager2D::PlayableSoundData(std::string_view soundId) {
    return IsAllowedToPlaySounds() ? GetSoundData(soundId) : nullptr;
}

void BaseAudioManager2D::PlaySound(std::string_view soundId) {
    if (const SoundData* data = PlayableSoundData(soundId)) {
        m_audioSourceList.emplace_back(PlayOnNewSource(*data, false));
    }
}

void BaseAudioManager2D::StartLoopSound(std::string_view soundId) {
    const SoundData* data = PlayableSoundData(soundId);
    if (!data) {
        return;
    }
    auto it = m_loopAudioSources.find(soundId);
    // An entry can outlive its source; such an id falls through and gets a new source in its old
    // entry.
    if (it != m_loopAudioSources.end() && it->second) {
        // A stopped loop restarts with the clip and volume it was created with; one that is
        // playing is left alone, so repeated calls don't restart it.
        if (!it->second->IsPlaying()) {
            it->second->Play();
        }
        return;
    }
    // First start of this id (or its source was removed from outside): a new looping source.
    engine::AudioSource* source = PlayOnNewSource(*data, true);
    // Assigning is needed for an existing entry, because emplace would leave its dead reference in
    // place.
    if (it != m_loopAudioSources.end()) {
        it->second = source;
    } else {
        m_loopAudioSources.emplace(std::string(soundId), source);
    }
}

engine::AudioSource* BaseAudioManager2D::PlayOnNewSource(const SoundData& data, bool loop) {
    engine::AudioSource* source = GetGameObject().AddComponent<engine::AudioSource>();
    // Playback begins with the explicit Play below, once loop flag, clip and volume are set.
    source->m_playOnAwake = false;
    source->SetLoop(loop);
    source->SetClip(data.m_clip);
    source->SetVolume(data.m_volume);
    source->Play();
    return source;
}

void BaseAudioManager2D::StopLoopSound(std::string_view soundId) {
    if (engine::AudioSource* source = LoopSource(soundId)) {
        source->Stop();
    }
}

engine::AudioSource* BaseAudioManager2D::LoopSource(std::string_view soundId) const {
    const auto it = m_loopAudioSources.find(soundId);
    return it == m_loopAudioSources.end() ? nullptr : it->second.Get();
}

void BaseAudioManager2D::PlayMusic(std::string_view soundId) {
    const SoundData* data = GetSoundData(soundId);
    if (!data) {
        StopMusic();
        return;
    }
    engine::AudioSource* music = m_musicAudioSource.Get();
    if (!music) {
        return;
    }
    if (music->IsPlaying()) {
        // The comparison is by clip, not id: asking for the clip already playing lets it run on
        // without a restart and leaves its volume unchanged.
        if (music->Clip() == data->m_clip) {
            return;
        }
        music->Stop();
    }
    music->SetClip(data->m_clip);
    music->SetVolume(data->m_volume);
    music->Play();
}

void BaseAudioManager2D::StopMusic() {
    if (engine::AudioSource* music = m_musicAudioSource.Get()) {
        music->Stop();
    }
}

void BaseAudioManager2D::SetMusicEnabled(bool musicEnabled) {
    if (engine::AudioSource* music = m_musicAudioSource.Get()) {
        music->SetEnabled(musicEnabled);
    }
}

void BaseAudioManager2D::OnEvent(BaseEvent& baseEvent) {
    // The id decides which event type the casts below assume, so each id must belong to exactly
    // that type.
    switch (baseEvent.id) {
    case MessageBoxEvent::ID: {
        const auto& e = static_cast<const MessageBoxEvent&>(baseEvent);
        // Closing is silent: the close sound comes from the window's own state event.
        if (e.isOpening) {
            PlaySound(e.isError ? BaseSoundNames::open_messagebox_error
                                : BaseSoundNames::open_messagebox_info);
        }
        break;
    }
    case UIWindowStateEvent::ID: {
        const auto& e = static_cast<const UIWindowStateEvent&>(baseEvent);
        if (e.soundsEnabled) {
            PlaySound(e.isOpening ? BaseSoundNames::open_window : BaseSoundNames::close_window_or_messagebox);
        }
        break;
    }
    // The skin events are recognised by id alone; nothing is read from the event object.
    case kSkinUnlockedEventId:
        PlaySound(BaseSoundNames::skin_unlock);
        break;
    case kSkinEquippedEventId:
        PlaySound(BaseSoundNames::skin_equip);
        break;
    default:
        break; // UIMessageBoxClickedEvent and anything else: no sound
    }
}

} // namespace helpers
