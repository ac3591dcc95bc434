// Asset bundles: archive files that hold object templates by name, opened asynchronously. The
// archive is a JSON file (any extension; ".bundle" by convention, outside content checks):
//   { "kind": "bundle", "prefabs": { "Level_01": { ...root object node... } } }
// Opening reads and parses the file on a worker thread; a template is built on the main thread
// on the first frame after it was asked for. Both complete over frames, polled through IsDone().
#pragma once

#include "engine/core/Asset.h"

#include <future>
#include <memory>
#include <string>

namespace engine {

namespace content {
class JsonDocument;
}

class AssetBundle final : public Asset {
public:
    ~AssetBundle() override;
    bool Contains(const std::string& name) const;

private:
    friend class AssetBundleCreateRequest;
    friend class AssetBundleRequest;
    std::unique_ptr<content::JsonDocument> m_document;
};

class AssetBundleRequest {
public:
    /// Builds the template once a frame has passed since the request; true from then on.
    bool IsDone();
    /// The template, or null while loading or when the bundle has no template of that name.
    AssetRef<Prefab> GetAsset() const { return m_asset; }

private:
    friend class AssetBundle;
    friend std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const AssetRef<AssetBundle>&,
                                                              const std::string&);
    AssetRef<AssetBundle> m_bundle;
    std::string m_name;
    int64_t m_requestFrame = 0;
    bool m_done = false;
    AssetRef<Prefab> m_asset;
};

class AssetBundleCreateRequest {
public:
    /// True once the file has been read (or failed to); the bundle is then available.
    bool IsDone();
    /// The opened bundle, or null while opening or when the file is missing or broken.
    AssetRef<AssetBundle> GetAssetBundle() const { return m_bundle; }

private:
    friend std::shared_ptr<AssetBundleCreateRequest>
    LoadAssetBundleFromFileAsync(const std::string& fullPath);
    std::string m_path;
    std::future<std::unique_ptr<content::JsonDocument>> m_parsing;
    bool m_done = false;
    AssetRef<AssetBundle> m_bundle;
};

/// Starts opening an archive at a file-system path.
std::shared_ptr<AssetBundleCreateRequest> LoadAssetBundleFromFileAsync(const std::string& fullPath);
/// Starts loading the named template from an opened bundle.
std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const AssetRef<AssetBundle>& bundle,
                                                   const std::string& name);

} // namespace engine
