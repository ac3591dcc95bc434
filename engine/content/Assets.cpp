#include "engine/content/Assets.h"

#include "engine/content/AssetsInternal.h"
#include "engine/content/ObjectTree.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <map>

namespace engine {

std::string ContentError::ToString() const {
    std::string where = file.empty() ? std::string("content") : file;
    if (line > 0) {
        where += ":" + std::to_string(line) + ":" + std::to_string(column);
    }
    return where + ": " + message;
}

namespace {

struct Database {
    std::string root = "content";
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> registered;
    std::vector<std::pair<std::string, AssetLoader>> loaders;
    std::vector<ContentError> errors;
    std::vector<std::string> loadingPrefabs;
    /// Content files being loaded right now, each from within the one before it.
    int jsonNesting = 0;
};

/// Content files load content files they name (a template placed in a template, an asset field), each
/// from within the other; a chain longer than this is an error. The shipped content goes 4 deep.
constexpr int kMaxJsonNesting = 32;

Database& Db() {
    static Database db;
    return db;
}

/// Reports an error about a whole file (no line or column).
void ReportFile(std::string file, std::string message) {
    Assets::Report({std::move(file), 0, 0, std::move(message)});
}

} // namespace

void Assets::SetRoot(std::string contentFolder) {
    Db().root = std::move(contentFolder);
    ClearCache();
}

const std::string& Assets::Root() {
    return Db().root;
}

std::string Assets::FullPath(std::string_view path) {
    return FileSystem::Join(Db().root, std::string(path));
}

void Assets::Report(ContentError error) {
    Debug::LogError(error.ToString());
    Db().errors.push_back(std::move(error));
}

std::vector<ContentError> Assets::TakeErrors() {
    return std::exchange(Db().errors, {});
}

void Assets::ReportWrongType(std::string_view path, std::string_view wanted) {
    ReportFile(std::string(path), "this asset is not a " + std::string(wanted));
}

void Assets::RegisterLoader(std::string extension, AssetLoader loader) {
    Db().loaders.emplace_back(std::move(extension), std::move(loader));
}

bool Assets::HasLoaderFor(std::string_view path) {
    for (const auto& [extension, loader] : Db().loaders) {
        if (path.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

void Assets::Register(std::string path, std::shared_ptr<Asset> asset) {
    if (asset && asset->path().empty()) {
        asset->SetPath(path);
    }
    Db().registered[std::move(path)] = std::move(asset);
}

void Assets::ClearCache() {
    Db().cache.clear();
}

std::shared_ptr<Asset> Assets::Find(std::string_view path) {
    Database& db = Db();
    if (auto it = db.registered.find(path); it != db.registered.end()) {
        return it->second;
    }
    if (auto it = db.cache.find(path); it != db.cache.end()) {
        return it->second;
    }
    return nullptr;
}

std::shared_ptr<Asset> Assets::LoadAny(std::string_view rawPath) {
    Database& db = Db();
    if (auto it = db.registered.find(rawPath); it != db.registered.end()) {
        return it->second;
    }
    const std::string path = content::NormalisePath(rawPath);
    if (path.empty()) {
        ReportFile(std::string(rawPath),
                   "an asset path is relative to the content folder and never leaves it");
        return nullptr;
    }
    if (auto it = db.cache.find(path); it != db.cache.end()) {
        return it->second;
    }
    if (path.ends_with(".json")) {
        if (db.jsonNesting >= kMaxJsonNesting) {
            ReportFile(path,
                       "not loaded: content files nest at most " + std::to_string(kMaxJsonNesting) +
                           " deep (templates placed in templates, assets that name assets), and this one "
                           "is deeper");
            return nullptr;
        }
        ++db.jsonNesting;
        content::JsonDocument doc;
        std::shared_ptr<Asset> asset =
            content::LoadDocument(path, doc) ? content::LoadJsonAsset(path, doc) : nullptr;
        --db.jsonNesting;
        return asset;
    }
    // The longest registered extension that matches wins (".tex.png" before ".png").
    const AssetLoader* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [extension, loader] : db.loaders) {
        if (path.ends_with(extension) && extension.size() > bestLength) {
            best = &loader;
            bestLength = extension.size();
        }
    }
    if (!best) {
        ReportFile(path, "no loader knows files of this kind");
        return nullptr;
    }
    const std::string full = FullPath(path);
    if (!FileSystem::Exists(full)) {
        ReportFile(path, "the file does not exist");
        return nullptr;
    }
    std::vector<ContentError> errors;
    std::shared_ptr<Asset> asset = (*best)(path, full, errors);
    for (ContentError& e : errors) {
        if (e.file.empty()) {
            e.file = path;
        }
        Report(std::move(e));
    }
    if (asset) {
        asset->SetPath(path);
        db.cache[path] = asset;
    }
    return asset;
}

namespace content {

bool IsPrefabLoading(std::string_view path) {
    const std::string normal = NormalisePath(path);
    const auto& loading = Db().loadingPrefabs;
    return std::find(loading.begin(), loading.end(), normal) != loading.end();
}

std::string NormalisePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return {};
    }
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") {
            return {};
        }
        if (!part.empty() && part != ".") {
            if (!out.empty()) {
                out += '/';
            }
            out += part;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return out;
}

bool LoadDocument(const std::string& path, JsonDocument& doc) {
    std::string text;
    if (!FileSystem::ReadText(Assets::FullPath(path), text)) {
        ReportFile(path, "the file does not exist or cannot be read");
        return false;
    }
    ContentError error;
    if (!doc.Parse(path, std::move(text), error)) {
        Assets::Report(std::move(error));
        return false;
    }
    for (const ContentError& duplicate : doc.Warnings()) {
        Assets::Report(duplicate);
    }
    return true;
}

void ReportAll(std::vector<ContentError>& errors) {
    for (ContentError& e : errors) {
        Assets::Report(std::move(e));
    }
    errors.clear();
}

} // namespace content

namespace {

using content::Json;
using content::JsonDocument;
using content::ReportAll;

std::shared_ptr<Asset> LoadPrefab(const std::string& path, const JsonDocument& doc) {
    Database& db = Db();
    auto prefab = std::make_shared<Prefab>();
    prefab->SetPath(path);
    db.cache[path] = prefab; // before the contents: assets that refer back to this template find it
    const Json& root = doc.Root();
    std::vector<ContentError> errors;
    for (auto item = root.begin(); item != root.end(); ++item) {
        if (item.key() != "kind" && item.key() != "root") {
            errors.push_back(
                doc.ErrorAt(item.value(), "unknown key '" + item.key() + "' in a template file"));
        }
    }
    if (!root.contains("root")) {
        errors.push_back(doc.ErrorAt(root, "a template file needs a \"root\" object node"));
        ReportAll(errors);
        return prefab;
    }
    db.loadingPrefabs.push_back(path);
    content::ObjectTreeBuilder builder(doc, errors);
    std::unique_ptr<GameObject> tree = builder.Build(root["root"]);
    builder.ApplyFields();
    db.loadingPrefabs.pop_back();
    if (tree) {
        prefab->LocalIds() = builder.LocalIdsOf(*tree);
        prefab->SetRoot(std::move(tree));
    }
    ReportAll(errors);
    return prefab;
}

std::shared_ptr<Asset> LoadDataAsset(const std::string& path, const JsonDocument& doc) {
    const Json& root = doc.Root();
    if (!root.contains("type") || !root["type"].is_string()) {
        Assets::Report(doc.ErrorAt(root, "a data asset names its class in \"type\""));
        return nullptr;
    }
    const std::string typeName = root["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || type->category != TypeInfo::Category::Asset || !type->createAsset) {
        Assets::Report(doc.ErrorAt(root["type"], "unknown data asset class '" + typeName + "'"));
        return nullptr;
    }
    std::shared_ptr<Asset> asset = type->createAsset();
    asset->SetPath(path);
    Db().cache[path] = asset;
    std::vector<ContentError> errors;
    content::NoIdContext ctx(doc, errors);
    Asset* raw = asset.get();
    content::ReadFields(*type, [raw](const TypeInfo& declaring) { return declaring.fromAsset(raw); }, root,
                        ctx, {"kind", "type"});
    ReportAll(errors);
    return asset;
}

} // namespace

std::shared_ptr<Asset> content::LoadJsonAsset(const std::string& path, const JsonDocument& doc) {
    const Json& root = doc.Root();
    if (!root.is_object() || !root.contains("kind") || !root["kind"].is_string()) {
        Assets::Report(doc.ErrorAt(root, "a content file is an object with a \"kind\""));
        return nullptr;
    }
    const std::string kind = root["kind"].get<std::string>();
    if (kind == "prefab") {
        return LoadPrefab(path, doc);
    }
    if (kind == "asset") {
        return LoadDataAsset(path, doc);
    }
    Assets::Report(
        doc.ErrorAt(root["kind"], "a file of kind '" + kind + "' is not an asset that fields can refer to"));
    return nullptr;
}

} // namespace engine
