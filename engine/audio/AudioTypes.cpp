// Registration of audio types and clip loaders.
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "engine/core/FileSystem.h"

namespace engine {

namespace {
// Connects sound files to the content system. The loader reads the whole file and lets AudioClip
// parse it; each failure is added to the errors list and answered with null.
std::shared_ptr<Asset> LoadClip(const std::string&, const std::string& fullPath,
                                std::vector<ContentError>& errors) {
    Result<std::vector<uint8_t>> bytes = FileSystem::ReadBytes(fullPath);
    if (!bytes) {
        errors.push_back({"", 0, 0, "the sound file cannot be read"});
        return nullptr;
    }
    Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromFileBytes(std::move(bytes).Value());
    if (!clip.Ok()) {
        for (const std::string& reason : clip.Errors()) {
            errors.push_back({"", 0, 0, reason});
        }
        return nullptr;
    }
    return std::move(clip).Value();
}
} // namespace

void RegisterAudioTypes() {
    TypeRegistry::Register<AudioSource>();
    // Both extensions share one loader because FromFileBytes tells the formats apart by content; a
    // WAV file named ".ogg" still loads.
    Assets::RegisterLoader(".wav", LoadClip);
    Assets::RegisterLoader(".ogg", LoadClip);
}

} // namespace engine
