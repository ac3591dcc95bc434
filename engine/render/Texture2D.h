// Texture2D: an RGBA image with 8 bits per channel, loaded from content (".tex.png", ".tex.jpg") or
// made at run time (text, generated patterns). Row 0 is the bottom row, so texture coordinates
// (0, 0) are the bottom-left corner, as screen positions are. The renderer uploads the pixels on
// first use and again whenever Apply() has been called since.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
ENGINE_ENUM_NAMES(FilterMode, {{0, "Point"}, {1, "Bilinear"}, {2, "Trilinear"}})

enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };
ENGINE_ENUM_NAMES(TextureWrapMode, {{0, "Repeat"}, {1, "Clamp"}})

class Texture2D final : public Asset {
public:
    using ThisType = Texture2D;
    static constexpr std::string_view kTypeName = "Texture2D";

    Texture2D() = default;
    /// A transparent black image of the given size.
    Texture2D(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// Discards the pixels; the new image is transparent black.
    void Resize(int width, int height);

    /// Out-of-range coordinates are clamped.
    Color GetPixel(int x, int y) const;
    /// Out-of-range coordinates are ignored.
    void SetPixel(int x, int y, const Color& color);
    void Fill(const Color& color);
    /// width × height × 4 bytes, RGBA, bottom row first. Call Apply() after changing them.
    std::vector<uint8_t>& RawPixels() { return m_pixels; }
    const std::vector<uint8_t>& RawPixels() const { return m_pixels; }

    /// Marks the pixels changed so the renderer uploads them again.
    void Apply() { ++m_version; }
    uint64_t Version() const { return m_version; }

    /// Decodes a PNG or JPEG file's bytes; the reason when they are not an image (the texture is
    /// then unchanged).
    Status LoadImage(const uint8_t* bytes, size_t size);

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    /// Mipmaps are built on upload when true (minification then uses them).
    bool mipmaps = true;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

} // namespace engine
