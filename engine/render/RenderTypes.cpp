// Registration of rendering types, built-in assets and image loaders.
#include "engine/render/RenderTypes.h"

#include "engine/content/Assets.h"
#include "engine/core/FileSystem.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

namespace {

// Reads image files into textures or sprites and enters the loaders and rendering classes in the
// registries. Both loaders share one routine that reads the bytes and decodes them; a failure adds
// one entry to the caller's error list and returns null. The sprite loader then adjusts the new
// texture's settings and wraps it in a sprite, while the texture loader hands it on unchanged.
std::shared_ptr<Texture2D> LoadTextureFile(const std::string& fullPath, std::vector<ContentError>& errors) {
    const Result<std::vector<uint8_t>> bytes = FileSystem::ReadBytes(fullPath);
    if (!bytes) {
        errors.push_back({"", 0, 0, "the image file cannot be read"});
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>();
    if (Status loaded = texture->LoadImage(bytes.Value().data(), bytes.Value().size()); !loaded) {
        errors.push_back({"", 0, 0, loaded.ErrorText()});
        return nullptr;
    }
    return texture;
}

std::shared_ptr<Asset> LoadTexture(const std::string&, const std::string& fullPath,
                                   std::vector<ContentError>& errors) {
    return LoadTextureFile(fullPath, errors);
}

std::shared_ptr<Asset> LoadSprite(const std::string& path, const std::string& fullPath,
                                  std::vector<ContentError>& errors) {
    std::shared_ptr<Texture2D> texture = LoadTextureFile(fullPath, errors);
    // The shared routine has already recorded the reason, so adding another error here would
    // report one failure twice.
    if (!texture) {
        return nullptr;
    }
    // Sprites are usually drawn at or near their size and should keep sharp edges.
    texture->mipmaps = false;
    // Clamping keeps filtering at the border from blending in texels of the opposite edge.
    texture->wrapMode = TextureWrapMode::Clamp;
    texture->SetPath(path);
    // No rect is passed, so the sprite covers the whole image: 64×32 pixels at the default 100 per
    // unit measure 0.64×0.32 world units.
    return Sprite::Create(std::move(texture));
}

} // namespace

void RegisterRenderTypes() {
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<LineRenderer>();
    TypeRegistry::Register<TrailRenderer>();
    TypeRegistry::Register<SpriteRenderer>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<Material>();
    BuiltinAssets::Register();
    Assets::RegisterLoader(".png", LoadSprite);
    Assets::RegisterLoader(".jpg", LoadSprite);
    // A name like "wall.tex.png" also ends in ".png"; the longer extension needs its own entry to
    // give a texture instead of a sprite.
    Assets::RegisterLoader(".tex.png", LoadTexture);
    Assets::RegisterLoader(".tex.jpg", LoadTexture);
}

} // namespace engine
