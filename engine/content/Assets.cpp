/*
 * Finds and loads assets by their content path, and collects the errors met on the way. LoadAny()
 * tries registered assets, then the cache, and only then the disk, where .json files go to the
 * prefab or data asset reader and other files to the loader with the longest matching extension.
 * JSON assets enter the cache before their contents are read, so that files can refer back to each
 * other; other assets enter it once loaded. Problems go through Assets::Report(), which logs them
 * and queues them for TakeErrors(), while failures also return their text to the caller. All of
 * this state sits in one Database.
 */
#include "engine/content/Assets.h"

#include "AssetsInternal.h"
#include "engine/content/ObjectTree.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/StartupTimings.h"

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
    // Keyed by normalised path. The transparent comparator lets a string_view be looked up without
    // building a string.
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
    // Keyed by the path exactly as given to Register(), and untouched by ClearCache().
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> registered;
    std::vector<std::pair<std::string, AssetLoader>> loaders;
    std::vector<ContentError> errors;
    // A stack of the prefabs whose trees are being built, innermost last. They are already in the
    // cache, so IsPrefabLoading() is what tells an unfinished prefab from a finished one.
    std::vector<std::string> loadingPrefabs;
    /// Content files being loaded right now, each from within the one before it.
    int jsonNesting = 0;
};

/// Content files load content files they name (a template placed in a template, an asset field), each
/// from within the other; a chain longer than this is an error. The shipped content goes 4 deep.
constexpr int kMaxJsonNesting = 32;

// Created on the first call, so code that registers loaders or assets during static initialisation
// does not depend on the order of source files.
Database& Db() {
    static Database db;
    return db;
}

/// Reports an error about a whole file (no line or column); its text, as a failure gives it.
std::string ReportFile(std::string file, std::string message) {
    return content::Report({std::move(file), 0, 0, std::move(message)});
}

} // namespace

// Cached assets came from the old folder under the same relative paths, so they must go.
// Registered ones stay.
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
    // Logged first, because the next line moves the error away.
    Debug::LogError(error.ToString());
    Db().errors.push_back(std::move(error));
}

std::vector<ContentError> Assets::TakeErrors() {
    // Leaves an empty list behind, so each error is handed out once.
    return std::exchange(Db().errors, {});
}

std::string Assets::ReportWrongType(std::string_view path, std::string_view wanted) {
    return ReportFile(std::string(path), "this asset is not a " + std::string(wanted));
}

void Assets::RegisterLoader(std::string extension, AssetLoader loader) {
    Db().loaders.emplace_back(std::move(extension), std::move(loader));
}

// LoadAny() reads .json files itself, so such a path gives false here unless a loader was
// registered for it.
bool Assets::HasLoaderFor(std::string_view path) {
    for (const auto& [extension, loader] : Db().loaders) {
        if (path.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

// Registering a path again replaces the earlier asset. An asset that already has a path keeps it,
// so its Path() can differ from the key used here.
void Assets::Register(std::string path, std::shared_ptr<Asset> asset) {
    if (asset && asset->Path().empty()) {
        asset->SetPath(path);
    }
    Db().registered[std::move(path)] = std::move(asset);
}

// Assets still held elsewhere live on, but the next load of their path makes a separate object.
void Assets::ClearCache() {
    Db().cache.clear();
}

// Never loads, and compares the path as given: "a/./b" misses an asset cached as "a/b".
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

Result<std::shared_ptr<Asset>> Assets::LoadAny(std::string_view rawPath) {
    using Loaded = Result<std::shared_ptr<Asset>>;
    Database& db = Db();
    // Looked up before normalising, so a registered name need not be a valid content path. A null
    // entry makes the load fail at once instead of falling through to the disk.
    if (auto it = db.registered.find(rawPath); it != db.registered.end()) {
        if (!it->second) {
            return Loaded::Failure(std::string(rawPath) + ": nothing is registered under this path");
        }
        return it->second;
    }
    const std::string path = content::NormalisePath(rawPath);
    if (path.empty()) {
        return Loaded::Failure(ReportFile(
            std::string(rawPath), "an asset path is relative to the content folder and never leaves it"));
    }
    if (auto it = db.cache.find(path); it != db.cache.end()) {
        return it->second;
    }
    // Starts after the lookups, so registered and cached assets are not timed.
    StartupTimings::Scope timing(StartupPhase::Content);
    if (path.ends_with(".json")) {
        // The count covers the files still being loaded around this one: with 32 open, the next is
        // refused. Cached files returned earlier and do not count.
        if (db.jsonNesting >= kMaxJsonNesting) {
            return Loaded::Failure(ReportFile(
                path, "not loaded: content files nest at most " + std::to_string(kMaxJsonNesting) +
                          " deep (templates placed in templates, assets that name assets), and this one "
                          "is deeper"));
        }
        ++db.jsonNesting;
        content::JsonDocument doc;
        const Status read = content::LoadDocument(path, doc);
        // The result is held in a variable so that the count drops again on success and failure
        // alike. A return between the two steps would leave the limit lower for good.
        Loaded asset = read ? content::LoadJsonAsset(path, doc) : Loaded::Failure(read.Errors());
        --db.jsonNesting;
        return asset;
    }
    // The longest registered extension that matches wins (".tex.png" before ".png").
    const AssetLoader* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [extension, loader] : db.loaders) {
        // For "a.tex.png", ".png" scores 4 and ".tex.png" scores 8, in whichever order they were
        // registered. Between equal lengths the first registered stays, because the comparison is
        // strict.
        if (path.ends_with(extension) && extension.size() > bestLength) {
            best = &loader;
            bestLength = extension.size();
        }
    }
    if (!best) {
        return Loaded::Failure(ReportFile(path, "no loader knows files of this kind"));
    }
    const std::string full = FullPath(path);
    if (!FileSystem::Exists(full)) {
        return Loaded::Failure(ReportFile(path, "the file does not exist"));
    }
    std::vector<ContentError> errors;
    std::shared_ptr<Asset> asset = (*best)(path, full, errors);
    // Loaders may leave the file name blank; it is filled in before reporting so that the message
    // names the file.
    for (ContentError& e : errors) {
        if (e.file.empty()) {
            e.file = path;
        }
    }
    // Reported before the asset is checked, so a loader can return a usable asset together with
    // errors.
    std::vector<std::string> reasons = content::ReportAll(errors);
    if (!asset) {
        if (reasons.empty()) { // a loader that gave no reason
            reasons.push_back(path + ": the file could not be loaded");
        }
        return Loaded::Failure(std::move(reasons));
    }
    asset->SetPath(path);
    // Only successes get here, so a file that failed is tried again on the next request.
    db.cache[path] = asset;
    return asset;
}

namespace content {

// Normalised first, because LoadAny() passes LoadPrefab() the normalised path that ends up on the
// stack.
bool IsPrefabLoading(std::string_view path) {
    const std::string normal = NormalisePath(path);
    const auto& loading = Db().loadingPrefabs;
    return std::find(loading.begin(), loading.end(), normal) != loading.end();
}

// Gives each content file one spelling, so that it has one cache entry: "a//./b/" becomes "a/b".
// An empty result means refused. Any ".." part is refused, even in "a/../b", which would stay
// inside the folder; backslashes are refused because only '/' is split on here. A path of nothing
// but dots and slashes, such as "./", also comes out empty.
std::string NormalisePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return {};
    }
    std::string out;
    size_t start = 0;
    // Equality is allowed for a path that ends in '/': the last part is then empty, adds nothing,
    // and the loop leaves through the break.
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

Status LoadDocument(const std::string& path, JsonDocument& doc) {
    Result<std::string> text = FileSystem::ReadText(Assets::FullPath(path));
    if (!text) {
        // Named by its content path, as every content problem is: the system's reason would name
        // the folder the content sits in on this machine.
        return Status::Failure(ReportFile(path, "the file does not exist or cannot be read"));
    }
    ContentError error;
    if (!doc.Parse(path, std::move(text).Value(), error)) {
        return Status::Failure(Report(std::move(error)));
    }
    // Warnings are reported, but the document still counts as loaded.
    for (const ContentError& duplicate : doc.Warnings()) {
        Assets::Report(duplicate);
    }
    return {};
}

std::string Report(ContentError error) {
    // The text is taken before the error is moved into the list.
    std::string text = error.ToString();
    Assets::Report(std::move(error));
    return text;
}

std::vector<std::string> ReportAll(std::vector<ContentError>& errors) {
    std::vector<std::string> texts;
    texts.reserve(errors.size());
    for (ContentError& e : errors) {
        texts.push_back(Report(std::move(e)));
    }
    // The elements have been moved from, and emptying the list keeps a later call from reporting
    // them twice.
    errors.clear();
    return texts;
}

} // namespace content

namespace {

using content::Json;
using content::JsonDocument;
using content::ReportAll;

// Succeeds even when the contents have errors: they are reported, and the caller gets a prefab
// that may have no root. That prefab stays cached, so a corrected file is read only after
// ClearCache().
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
    // Covers both building steps, since either may load other files. Inner loads remove their own
    // entry before they return, so the pop below takes off this path.
    db.loadingPrefabs.push_back(path);
    content::ObjectTreeBuilder builder(doc, errors);
    std::unique_ptr<GameObject> tree = builder.Build(root["root"]);
    builder.ApplyFields();
    db.loadingPrefabs.pop_back();
    if (tree) {
        // Must read the tree before SetRoot() takes ownership of it.
        prefab->LocalIds() = builder.LocalIdsOf(*tree);
        prefab->SetRoot(std::move(tree));
    }
    ReportAll(errors);
    return prefab;
}

/// Reports error and fails with it.
Result<std::shared_ptr<Asset>> Refuse(ContentError error) {
    return Result<std::shared_ptr<Asset>>::Failure(content::Report(std::move(error)));
}

Result<std::shared_ptr<Asset>> LoadDataAsset(const std::string& path, const JsonDocument& doc) {
    const Json& root = doc.Root();
    if (!root.contains("type") || !root["type"].is_string()) {
        return Refuse(doc.ErrorAt(root, "a data asset names its class in \"type\""));
    }
    const std::string typeName = root["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // A class that is registered under another category, or that has no factory, is refused just
    // like an unknown name.
    if (!type || type->category != TypeInfo::Category::Asset || !type->createAsset) {
        return Refuse(doc.ErrorAt(root["type"], "unknown data asset class '" + typeName + "'"));
    }
    std::shared_ptr<Asset> asset = type->createAsset();
    asset->SetPath(path);
    // Cached before its fields are read: if A names B and B names A, the inner request for A gets
    // this object instead of loading the file again. Once it is here, field errors are reported
    // but do not fail the load.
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

Result<std::shared_ptr<Asset>> content::LoadJsonAsset(const std::string& path, const JsonDocument& doc) {
    const Json& root = doc.Root();
    // The tests run from left to right, so "kind" is looked up only in an object that has it.
    if (!root.is_object() || !root.contains("kind") || !root["kind"].is_string()) {
        return Refuse(doc.ErrorAt(root, "a content file is an object with a \"kind\""));
    }
    const std::string kind = root["kind"].get<std::string>();
    if (kind == "prefab") {
        return LoadPrefab(path, doc);
    }
    if (kind == "asset") {
        return LoadDataAsset(path, doc);
    }
    // A "bundle" file ends up here too, since bundles are opened through
    // LoadAssetBundleFromFileAsync() and not as assets.
    return Refuse(
        doc.ErrorAt(root["kind"], "a file of kind '" + kind + "' is not an asset that fields can refer to"));
}

} // namespace engine
