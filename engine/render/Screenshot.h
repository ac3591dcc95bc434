// Frames read back from the renderer, and writing them as PNG files: at a chosen path, or into the
// screenshot folder under a name made of the local time and the frame number.
#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// A frame as read back: width × height RGBA bytes, top row first.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// Encodes the image as PNG and writes it like every file of the game: atomically, never through a
/// link planted under the name.
Status WritePng(const std::string& path, const FrameImage& image);

/// Writes the image into folder (made if missing) as "HoldRun-<local date>-<time>-<frame>.png";
/// the path written.
Result<std::string> SaveScreenshotInto(const std::string& folder, const FrameImage& image, int64_t frame);

} // namespace engine
