// Audio clips: WAV and Ogg Vorbis headers, and clips made from samples.
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Turns sound files and raw samples into clips that hold an encoded file plus its channel count,
// rate and frame count. FromFileBytes picks the parser by the first four bytes, not by file
// extension, and reads only what the header fields need. Create goes the other way and writes a
// WAV file in memory, so a backend decodes both kinds of clip alike.
bool StartsWith(const std::vector<uint8_t>& b, const char* magic) {
    const size_t n = std::strlen(magic);
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// Low byte first, as WAV requires, whatever the machine's byte order: 0x1234 is stored as 34 12.
// Put32 builds on this, low half first.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

} // namespace

Result<std::shared_ptr<AudioClip>> AudioClip::FromFileBytes(std::vector<uint8_t> bytes) {
    using Loaded = Result<std::shared_ptr<AudioClip>>;
    auto clip = std::make_shared<AudioClip>();
    if (StartsWith(bytes, "RIFF")) {
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        // The 1 makes SDL close rw, on failure too. The samples are decoded only to measure them
        // and are freed below.
        if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
            return Loaded::Failure(std::string("not a readable WAV file (") + SDL_GetError() + ")");
        }
        // Bytes of one sample in every channel. 16-bit stereo gives 2 * 2 = 4, so 176400 decoded
        // bytes are 44100 frames.
        const int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * int(spec.channels);
        clip->m_channels = spec.channels;
        clip->m_frequency = spec.freq;
        clip->m_frames = frameBytes > 0 ? int64_t(length) / frameBytes : 0;
        SDL_FreeWAV(buffer);
    } else if (StartsWith(bytes, "OggS")) {
        int vorbisError = 0;
        stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &vorbisError, nullptr);
        if (!v) {
            return Loaded::Failure("not a readable Ogg Vorbis file (error " + std::to_string(vorbisError) +
                                   ")");
        }
        const stb_vorbis_info info = stb_vorbis_get_info(v);
        clip->m_channels = info.channels;
        clip->m_frequency = int(info.sample_rate);
        // stb_vorbis counts samples per channel here, which is already a frame count, so nothing
        // is divided by the channels.
        clip->m_frames = int64_t(stb_vorbis_stream_length_in_samples(v));
        stb_vorbis_close(v);
    } else {
        return Loaded::Failure("not a WAV or Ogg Vorbis file");
    }
    if (clip->m_channels <= 0 || clip->m_frequency <= 0) {
        return Loaded::Failure("the sound has no channels or no sample rate");
    }
    // Moved only now because both parsers read straight from this buffer.
    clip->m_bytes = std::move(bytes);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, std::span<const float> samples,
                                             int channels, int frequency) {
    channels = std::max(1, channels);
    frequency = std::max(1, frequency);
    // Samples that do not fill a last frame are dropped: 7 samples in stereo make 3 frames.
    const uint32_t frames = uint32_t(samples.size() / size_t(channels));
    const uint32_t dataBytes = frames * uint32_t(channels) * 2;
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. 100
    // stereo frames are 400 data bytes and give 436 here.
    Put32(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(wav, 16);
    Put16(wav, 1); // PCM
    Put16(wav, uint16_t(channels));
    Put32(wav, uint32_t(frequency));
    Put32(wav, uint32_t(frequency) * uint32_t(channels) * 2);
    Put16(wav, uint16_t(channels * 2));
    Put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put32(wav, dataBytes);
    for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i) {
        // Without the clamp a sample of 1.5 would scale to about 49150, beyond what 16 bits hold.
        const float s = std::clamp(samples[i], -1.f, 1.f);
        Put16(wav, uint16_t(int16_t(std::lround(s * 32767.f))));
    }
    auto clip = std::make_shared<AudioClip>();
    clip->SetPath(name);
    clip->m_bytes = std::move(wav);
    clip->m_channels = channels;
    clip->m_frequency = frequency;
    clip->m_frames = frames;
    return clip;
}

} // namespace engine
