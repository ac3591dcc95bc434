// SDL2_mixer playback.
#include "engine/audio/MixerAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Debug.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Plays clips on SDL2_mixer channels and keeps its own record of each channel beside the mixer's.
// Play fetches a decoded chunk from a cache, starts it on a free channel and returns an id made of
// the channel number and that channel's generation. Later calls go through Find, which rejects ids
// whose generation has passed. Update moves the playback positions and from time to time sweeps
// out chunks whose clips have died.
constexpr int kInitialChannels = 32;
constexpr int kChannelBits = 16;
// The channel sits in the low 16 bits and the generation above: channel 3 at generation 5 gives 5
// * 65536 + 3 = 327683.
VoiceId MakeVoice(int channel, uint64_t generation) {
    return (generation << kChannelBits) | uint64_t(channel);
}
int ChannelOf(VoiceId voice) {
    return int(voice & ((1u << kChannelBits) - 1));
}
int MixVolume(float volume) {
    // MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
    return int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}
} // namespace

Result<std::unique_ptr<MixerAudioBackend>> MixerAudioBackend::Open() {
    using Opened = Result<std::unique_ptr<MixerAudioBackend>>;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Opened::Failure(SDL_GetError());
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Read before SDL_QuitSubSystem, which may set an error of its own.
        Opened failed = Opened::Failure(Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failed;
    }
    Mix_Init(MIX_INIT_OGG);
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may have opened with other settings than those asked for. Chunks are decoded to
    // the actual format, which the resampling in ChunkFor depends on.
    Mix_QuerySpec(&frequency, &format, &channels);
    backend->m_format = format;
    backend->m_deviceChannels = channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->m_driver = driver ? driver : "";
    // Sized by what the mixer really allocated, so that channel numbers index this vector.
    backend->m_channels.resize(size_t(Mix_AllocateChannels(kInitialChannels)));
    backend->m_decoded.reserve(64);
    return backend;
}

// Frees the chunk structs only for pitched copies; their sample memory belongs to the vectors in
// Decoded and must outlive this call.
void MixerAudioBackend::FreeChunks(Decoded& decoded) {
    Mix_FreeChunk(decoded.chunk);
    for (auto& p : decoded.pitched) {
        Mix_FreeChunk(p.chunk);
    }
}

// Order matters: channels are halted before their chunks are freed, and chunks are freed while the
// mixer is still open.
MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [key, d] : m_decoded) {
        FreeChunks(d);
    }
    m_decoded.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the chunk to play for a clip at a pitch, decoding on first use and caching each pitch.
// The cache is keyed by the clip's address but holds the clip weakly, so it does not keep clips
// alive.
Mix_Chunk* MixerAudioBackend::ChunkFor(const std::shared_ptr<AudioClip>& clip, float pitch) {
    auto it = m_decoded.find(clip.get());
    if (it != m_decoded.end() && it->second.clip.lock() != clip) {
        // A new clip at the address of one that died.
        FreeChunks(it->second);
        m_decoded.erase(it);
        it = m_decoded.end();
    }
    if (it == m_decoded.end()) {
        const std::vector<uint8_t>& bytes = clip->EncodedBytes();
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!chunk) {
            Debug::LogWarning("Audio: cannot decode '" + clip->Path() + "': " + Mix_GetError());
            return nullptr;
        }
        it = m_decoded.emplace(clip.get(), Decoded{clip, chunk, {}}).first;
    }
    Decoded& d = it->second;
    // A pitch this close to 1 uses the decoded chunk itself and needs no copy.
    if (std::fabs(pitch - 1.f) < 1e-3f) {
        return d.chunk;
    }
    // Rounded to hundredths so that slightly varied pitches share copies: 1.234 and 1.228 both use
    // 1.23. The same rounding makes the exact comparison below work.
    const float key = std::round(pitch * 100.f) / 100.f;
    for (auto& p : d.pitched) {
        if (p.pitch == key) {
            return p.chunk;
        }
    }
    if (m_format != AUDIO_S16SYS) {
        if (!m_pitchWarned) {
            m_pitchWarned = true;
            Debug::LogWarning(
                "Audio: the device's sample format does not allow pitch changes; clips play at pitch 1");
        }
        return d.chunk;
    }
    // Linear resampling of the decoded 16-bit frames: a higher pitch is a shorter, higher sound.
    const int channels = std::max(1, m_deviceChannels);
    const size_t frames = d.chunk->alen / (sizeof(int16_t) * size_t(channels));
    // 44100 frames at pitch 2 become 22050.
    const size_t outFrames = std::max<size_t>(1, size_t(double(frames) / key));
    Decoded::Pitched p{key, nullptr, std::vector<uint8_t>(outFrames * size_t(channels) * sizeof(int16_t))};
    const int16_t* in = reinterpret_cast<const int16_t*>(d.chunk->abuf);
    int16_t* out = reinterpret_cast<int16_t*>(p.samples.data());
    for (size_t f = 0; f < outFrames; ++f) {
        // Each output frame blends the two source frames around its position. At pitch 1.5, output
        // frame 1 falls at 1.5, halfway between source frames 1 and 2.
        const double src = double(f) * key;
        const size_t i0 = std::min(frames - 1, size_t(src));
        // On the last frame there is no next one, so it is blended with itself.
        const size_t i1 = std::min(frames - 1, i0 + 1);
        const double t = src - double(i0);
        for (int c = 0; c < channels; ++c) {
            const double a = in[i0 * size_t(channels) + size_t(c)], b = in[i1 * size_t(channels) + size_t(c)];
            out[f * size_t(channels) + size_t(c)] = int16_t(std::lround(a + (b - a) * t));
        }
    }
    // The mixer does not copy these samples; the chunk points into p.samples.
    p.chunk = Mix_QuickLoad_RAW(p.samples.data(), Uint32(p.samples.size()));
    if (!p.chunk) {
        return d.chunk;
    }
    // Moving the vector keeps its heap buffer, so the chunk's pointer stays valid, also when
    // d.pitched grows later.
    d.pitched.push_back(std::move(p));
    return d.pitched.back().chunk;
}

VoiceId MixerAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) {
    if (!clip) {
        return 0;
    }
    const float pitch = params.pitch > 0.f ? params.pitch : 1.f;
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk) {
        return 0;
    }
    // The first -1 asks for any free channel; the loop count is -1 for endless and 0 for once
    // through.
    int channel = Mix_PlayChannel(-1, chunk, params.loop ? -1 : 0);
    // Doubling stops at 32768 channels, which keeps channel numbers within the 16 bits they have
    // in a voice id.
    if (channel < 0 && m_channels.size() < (1u << kChannelBits) / 2) {
        // Every channel is busy: grow (rare; one-shot effects pile up only in bursts).
        m_channels.resize(size_t(Mix_AllocateChannels(int(m_channels.size()) * 2)));
        channel = Mix_PlayChannel(-1, chunk, params.loop ? -1 : 0);
    }
    if (channel < 0 || size_t(channel) >= m_channels.size()) {
        Debug::LogWarning("Audio: no channel free for '" + clip->Path() + "'");
        return 0;
    }
    // The mixer keeps a channel's volume from one sound to the next, so it must be set for each
    // new one.
    Mix_Volume(channel, MixVolume(params.volume));
    Channel& c = m_channels[size_t(channel)];
    // From here on, ids of earlier sounds on this channel no longer match in Find.
    ++c.generation;
    c.chunk = chunk;
    c.position = 0.0;
    c.length = clip->Length();
    c.pitch = pitch;
    c.loop = params.loop;
    c.paused = false;
    return MakeVoice(channel, c.generation);
}

// Null for 0, for an unknown channel and for a channel since stopped or reused. A sound that ended
// by itself is still found until then, which is why IsActive also asks the mixer.
MixerAudioBackend::Channel* MixerAudioBackend::Find(VoiceId voice) {
    const size_t channel = size_t(ChannelOf(voice));
    if (voice == 0 || channel >= m_channels.size()) {
        return nullptr;
    }
    Channel& c = m_channels[channel];
    return c.generation == (voice >> kChannelBits) ? &c : nullptr;
}

const MixerAudioBackend::Channel* MixerAudioBackend::Find(VoiceId voice) const {
    return const_cast<MixerAudioBackend*>(this)->Find(voice);
}

void MixerAudioBackend::Stop(VoiceId voice) {
    if (Channel* c = Find(voice)) {
        Mix_HaltChannel(ChannelOf(voice));
        ++c->generation; // the id no longer names this channel
        c->chunk = nullptr;
    }
}

void MixerAudioBackend::SetPaused(VoiceId voice, bool paused) {
    if (Channel* c = Find(voice)) {
        if (paused) {
            Mix_Pause(ChannelOf(voice));
        } else {
            Mix_Resume(ChannelOf(voice));
        }
        c->paused = paused;
    }
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (Find(voice)) {
        Mix_Volume(ChannelOf(voice), MixVolume(volume));
    }
}

bool MixerAudioBackend::IsActive(VoiceId voice) const {
    return Find(voice) && Mix_Playing(ChannelOf(voice)) != 0;
}

int MixerAudioBackend::ActiveVoiceCount() const {
    return Mix_Playing(-1);
}

float MixerAudioBackend::PlaybackTime(VoiceId voice) const {
    const Channel* c = Find(voice);
    if (!c) {
        return 0.f;
    }
    // For a 2-second clip at position 5, a loop reports 1 and a single play reports 2.
    return c->loop && c->length > 0.f ? float(std::fmod(c->position, double(c->length)))
                                      : float(std::min(c->position, double(c->length)));
}

void MixerAudioBackend::Update(float dt) {
    for (size_t i = 0; i < m_channels.size(); ++i) {
        Channel& c = m_channels[i];
        if (c.chunk && !c.paused) {
            // Positions count seconds of the clip, not of real time: at pitch 2, half a second
            // moves it by one.
            c.position += double(dt) * c.pitch;
        }
    }
    // Every 300 updates, about 5 seconds at 60 frames per second, as the sweep checks every
    // channel for each dead clip.
    if (++m_updates % 300 == 0) {
        Sweep();
    }
}

// Frees the chunks of clips that no longer exist, unless a channel still plays one. Such an entry
// waits for a later sweep, so a sound may outlive its clip.
void MixerAudioBackend::Sweep() {
    for (auto it = m_decoded.begin(); it != m_decoded.end();) {
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        bool inUse = false;
        for (size_t ch = 0; ch < m_channels.size() && !inUse; ++ch) {
            // The mixer still reports the last chunk of a channel that has finished, so
            // Mix_Playing is asked first. It counts paused channels too, which protects the chunks
            // of paused voices.
            Mix_Chunk* playing = Mix_Playing(int(ch)) ? Mix_GetChunk(int(ch)) : nullptr;
            if (!playing) {
                continue;
            }
            inUse = playing == it->second.chunk;
            for (const auto& p : it->second.pitched) {
                inUse = inUse || playing == p.chunk;
            }
        }
        if (inUse) {
            ++it;
            continue;
        }
        FreeChunks(it->second);
        it = m_decoded.erase(it);
    }
}

} // namespace engine
