// Texture pixels and image decoding (stb_image).
#include "engine/render/Texture2D.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Keeps an image as one byte array, four bytes a pixel. Resizing and decoding replace the whole
// array and raise the version themselves, while single-pixel writes and fills only change bytes,
// so a caller ends a batch of those with Apply(). Colours are floats from 0 to 1 outside and bytes
// inside.
uint8_t ToByte(float v) {
    // Rounds to nearest, so 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f));
}
} // namespace

Texture2D::Texture2D(int width, int height) {
    Resize(width, height);
}

void Texture2D::Resize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0);
    ++m_version;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (m_width == 0 || m_height == 0) {
        return Color::Clear();
    }
    // The empty check above must come first: a width of 0 would make the upper bound -1, below the
    // lower one, which std::clamp does not allow.
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const uint8_t* p =
        &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    uint8_t* p =
        &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Texture2D::Fill(const Color& c) {
    const uint8_t rgba[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        std::memcpy(&m_pixels[i], rgba, 4);
    }
}

Status Texture2D::LoadImage(const uint8_t* bytes, size_t size) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks stb_image for RGBA whatever the file holds, so the row size below does not
    // depend on channels.
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        return Status::Failure(std::string("not a PNG or JPEG image") +
                               (reason ? std::string(" (") + reason + ")" : ""));
    }
    m_width = w;
    m_height = h;
    m_pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Files store the top row first; the texture keeps the bottom row first.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // With h = 3, file row 0 lands in texture row 2.
        std::memcpy(&m_pixels[static_cast<size_t>(h - 1 - y) * row], data + static_cast<size_t>(y) * row,
                    row);
    }
    stbi_image_free(data);
    ++m_version;
    return {};
}

} // namespace engine
