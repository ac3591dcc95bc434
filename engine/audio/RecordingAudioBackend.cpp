// The silent, recording audio backend.
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdint>

namespace engine {

namespace {
// Marks a voice whose record has been cleared. No real index can equal it, since a vector never
// grows that long.
constexpr size_t kNoRecord = SIZE_MAX;
}

RecordingAudioBackend::RecordingAudioBackend() {
    m_voices.reserve(128);
    m_records.reserve(256);
    m_unnamedClips.reserve(256);
}

// The clip at i in m_unnamedClips belongs to the record at m_namedRecords + i, so both lists must
// grow together. With 5 records of which 3 are named, the two waiting clips fill records 3 and 4,
// and the count becomes 5. Clearing the list also drops its hold on the clips.
const std::vector<RecordingAudioBackend::Record>& RecordingAudioBackend::Records() const {
    for (size_t i = 0; i < m_unnamedClips.size(); ++i) {
        m_records[m_namedRecords + i].clip = m_unnamedClips[i]->Path();
    }
    m_namedRecords = m_records.size();
    m_unnamedClips.clear();
    return m_records;
}

// A null clip gives 0, which no voice ever has because ids start at 1. A pitch that is not above 0
// plays as 1, so the division by pitch in Update() cannot be by zero.
VoiceId RecordingAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) {
    if (!clip) {
        return 0;
    }
    const VoiceId id = m_nextId++;
    const float pitch = params.pitch > 0.f ? params.pitch : 1.f;
    m_records.push_back({id, {}, params.volume, params.loop, pitch, m_clock, 0.0, Outcome::Playing});
    m_unnamedClips.push_back(clip);
    // The record has to be pushed first, because the voice stores the index of the last one.
    m_voices.push_back({id, clip, m_records.size() - 1, clip->Length(), pitch, params.loop, false, 0.0});
    return id;
}

RecordingAudioBackend::Voice* RecordingAudioBackend::Find(VoiceId id) {
    for (Voice& v : m_voices) {
        if (v.id == id) {
            return &v;
        }
    }
    return nullptr;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::Find(VoiceId id) const {
    return const_cast<RecordingAudioBackend*>(this)->Find(id);
}

// Moves the last voice into the freed slot, so the order of m_voices is not the order of play, and
// indices or pointers to voices do not survive this call.
void RecordingAudioBackend::End(size_t index, Outcome outcome) {
    if (m_voices[index].record != kNoRecord) {
        m_records[m_voices[index].record].outcome = outcome;
    }
    m_voices[index] = std::move(m_voices.back());
    m_voices.pop_back();
}

void RecordingAudioBackend::Stop(VoiceId voice) {
    for (size_t i = 0; i < m_voices.size(); ++i) {
        if (m_voices[i].id == voice) {
            End(i, Outcome::Stopped);
            return;
        }
    }
}

void RecordingAudioBackend::SetPaused(VoiceId voice, bool paused) {
    if (Voice* v = Find(voice)) {
        v->paused = paused;
    }
}

// The record keeps the latest volume, not the one the play started with.
void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice); v && v->record != kNoRecord) {
        m_records[v->record].volume = volume;
    }
}

bool RecordingAudioBackend::IsActive(VoiceId voice) const {
    return Find(voice) != nullptr;
}

float RecordingAudioBackend::PlaybackTime(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v) {
        return 0.f;
    }
    // A looping position grows without wrapping: at 7.5 s into a 3 s clip this gives 1.5. The
    // length test keeps fmod from dividing by zero.
    return v->loop && v->length > 0.f ? float(std::fmod(v->position, double(v->length))) : float(v->position);
}

void RecordingAudioBackend::Update(float dt) {
    if (dt <= 0.f) {
        return;
    }
    m_clock += dt;
    // There is no increment here: after End() slot i holds another voice, which still needs its
    // turn this frame.
    for (size_t i = 0; i < m_voices.size();) {
        Voice& v = m_voices[i];
        if (v.paused) {
            ++i;
            continue;
        }
        const double advance = double(dt) * v.pitch;
        const double before = v.position;
        v.position += advance;
        if (!v.loop && v.position >= v.length) {
            // The last partial frame only heard the rest of the clip.
            if (v.record != kNoRecord) {
                // With length 1.0, position 0.9, pitch 2 and a 0.1 s frame, 0.1 s of clip is left,
                // which takes 0.05 s to hear.
                m_records[v.record].playedSeconds += (double(v.length) - before) / v.pitch;
            }
            End(i, Outcome::Finished);
            continue;
        }
        if (v.record != kNoRecord) {
            m_records[v.record].playedSeconds += dt;
        }
        ++i;
    }
}

// Playing voices go on without a record, and the clock and the ids carry on from where they were.
void RecordingAudioBackend::ClearRecords() {
    m_records.clear();
    m_unnamedClips.clear();
    m_namedRecords = 0;
    for (Voice& v : m_voices) {
        v.record = kNoRecord;
    }
}

} // namespace engine
