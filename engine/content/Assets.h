// The asset database: content files loaded once by path (relative to the content folder) and
// shared. JSON files say what they hold ("kind": "prefab", "asset", "scene"); other files load by
// extension through loaders that the services register (".wav", ".png"...). Built-in assets
// (primitive meshes) are registered under "builtin/" paths.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Result.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A problem found in content: the file, the position in it (1-based; 0 when unknown) and what is wrong.
struct ContentError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;

    /// "file:line:column: message"
    std::string ToString() const;
};

/// Loads one file into an asset; reports problems into errors and returns null when nothing usable loaded.
using AssetLoader = std::function<std::shared_ptr<Asset>(const std::string& path, const std::string& fullPath,
                                                         std::vector<ContentError>& errors)>;

class Assets {
public:
    /// The content folder; paths are relative to it.
    static void SetRoot(std::string contentFolder);
    static const std::string& Root();
    static std::string FullPath(std::string_view path);

    /// Loads once and caches. The asset (never null), or a failure when the file is missing, broken
    /// or of another type, whose reasons are the problems reported while loading it
    /// ("file:line:column: message"). Every problem, also those of an asset that did load, is
    /// logged and kept for TakeErrors().
    template <class T> static Result<AssetRef<T>> Load(std::string_view path) {
        Result<std::shared_ptr<Asset>> asset = LoadAny(path);
        if (!asset) {
            return Result<AssetRef<T>>::Failure(asset.Errors());
        }
        AssetRef<T> typed = std::dynamic_pointer_cast<T>(std::move(asset).Value());
        if (!typed) {
            return Result<AssetRef<T>>::Failure(ReportWrongType(path, T::kTypeName));
        }
        return typed;
    }
    static Result<std::shared_ptr<Asset>> LoadAny(std::string_view path);
    /// Already loaded (or registered), without loading.
    static std::shared_ptr<Asset> Find(std::string_view path);

    /// How files ending in extension (".wav", ".png") load.
    static void RegisterLoader(std::string extension, AssetLoader loader);
    static bool HasLoaderFor(std::string_view path);
    /// Makes an asset made in code available under a path ("builtin/Cube").
    static void Register(std::string path, std::shared_ptr<Asset> asset);
    /// Forgets every loaded asset (registered built-ins stay).
    static void ClearCache();

    /// Every problem reported since the last call.
    static std::vector<ContentError> TakeErrors();
    static void Report(ContentError error);

private:
    /// Reports that the asset at path is not of the class wanted; the reason, as a failure gives it.
    static std::string ReportWrongType(std::string_view path, std::string_view wanted);
};

} // namespace engine
