// The PNG writer and the names of screenshots.
#include "engine/render/Screenshot.h"

#include "engine/core/FileSystem.h"

#include <stb/stb_image_write.h>

#include <ctime>

namespace engine {

// Encodes a frame as PNG in memory and saves it, either at a given path or under a generated name
// in a folder. The folder variant builds the name and passes the rest to the path variant, handing
// its errors on.
Status WritePng(const std::string& path, const FrameImage& image) {
    // Encoded in memory, then written atomically.
    std::vector<uint8_t> png;
    // The encoder may deliver its output in several pieces, so each is appended; the vector
    // arrives through the context pointer because a plain function pointer cannot capture.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // The size checks come first so the encoder never reads past the pixels. Widening before
    // multiplying avoids int overflow; 1920×1080 needs 8,294,400 bytes, in rows of 7,680.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < size_t(image.width) * size_t(image.height) * 4 ||
        !stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4)) {
        return Status::Failure("cannot write the screenshot " + path);
    }
    if (Status written = FileSystem::WriteAtomically(path, png); !written) {
        return Status::Failure("cannot write the screenshot " + path + " (" + written.ErrorText() + ")");
    }
    return {};
}

Result<std::string> SaveScreenshotInto(const std::string& folder, const FrameImage& image, int64_t frame) {
    if (!FileSystem::CreateDirectories(folder)) {
        return Result<std::string>::Failure("cannot create the screenshot folder " + folder);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 15 characters and a terminator. The frame number after it separates shots
    // taken within the same second.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string path =
        FileSystem::Join(folder, std::string("HoldRun-") + stamp + "-" + std::to_string(frame) + ".png");
    if (Status written = WritePng(path, image); !written) {
        return Result<std::string>::Failure(written.Errors());
    }
    return path;
}

} // namespace engine
