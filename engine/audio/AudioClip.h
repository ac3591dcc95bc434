// AudioClip: a sound loaded from content (".wav" or ".ogg" files) or made at run time from samples.
// It keeps the encoded file and its length, channel count and rate; the playing backend decodes it
// into its own format on first use.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip final : public Asset {
public:
    using ThisType = AudioClip;
    static constexpr std::string_view kTypeName = "AudioClip";

    /// Reads a WAV or Ogg Vorbis file's bytes; the clip (never null), or why they are neither.
    static Result<std::shared_ptr<AudioClip>> FromFileBytes(std::vector<uint8_t> bytes);
    /// A clip of interleaved samples in [-1, 1] (stored as 16-bit PCM).
    static std::shared_ptr<AudioClip> Create(const std::string& name, std::span<const float> samples,
                                             int channels, int frequency);

    /// Seconds.
    float Length() const { return m_frequency > 0 ? float(m_frames) / float(m_frequency) : 0.f; }
    int Channels() const { return m_channels; }
    int Frequency() const { return m_frequency; }
    /// Sample frames (one sample per channel each).
    int64_t Samples() const { return m_frames; }
    /// The encoded file (WAV or Ogg Vorbis) the backend decodes.
    const std::vector<uint8_t>& EncodedBytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int m_channels = 0;
    int m_frequency = 0;
    int64_t m_frames = 0;
};

} // namespace engine
