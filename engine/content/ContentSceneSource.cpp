/*
 * Builds scenes from files: a build index picks a path, the file is parsed into a document, and
 * each node under "roots" becomes one tree of game objects. An index out of range, an unreadable
 * file or one that is not a scene fails the build. Problems of single objects are collected during
 * the build and reported together at its end.
 */
#include "engine/content/ContentSceneSource.h"

#include "AssetsInternal.h"
#include "engine/content/Assets.h"
#include "engine/content/ObjectTree.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/StartupTimings.h"

namespace engine {

ContentSceneSource::ContentSceneSource(std::vector<std::string> scenePaths)
    : m_paths(std::move(scenePaths)) {}

std::string ContentSceneSource::SceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        return {};
    }
    return FileSystem::BareName(m_paths[static_cast<size_t>(buildIndex)]);
}

bool ContentSceneSource::BuildScene(int buildIndex, std::vector<std::unique_ptr<GameObject>>& roots) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        return false;
    }
    StartupTimings::Scope timing(StartupPhase::Content);
    // The scene source answers only whether the scene was built: the reasons are reported (and
    // logged) already.
    return BuildSceneFile(m_paths[static_cast<size_t>(buildIndex)], roots).Ok();
}

Status ContentSceneSource::BuildSceneFile(const std::string& path,
                                          std::vector<std::unique_ptr<GameObject>>& roots) {
    // The builder keeps pointers into doc for the fields it has yet to read, so doc has to live
    // until BuildScene has applied them.
    content::JsonDocument doc;
    if (Status read = content::LoadDocument(path, doc); !read) {
        return read;
    }
    return content::BuildScene(doc, roots);
}

Status content::BuildScene(const JsonDocument& doc, std::vector<std::unique_ptr<GameObject>>& roots) {
    std::vector<ContentError> errors;
    const Json& root = doc.Root();
    // contains comes before the indexing because operator[] on a const Json is undefined for a
    // missing key.
    if (FileKind(root) != "scene" || !root.contains("roots") || !root["roots"].is_array()) {
        return Status::Failure(
            Report(doc.ErrorAt(root, "a scene file is {\"kind\": \"scene\", \"roots\": [...]}")));
    }
    for (auto item = root.begin(); item != root.end(); ++item) {
        if (item.key() != "kind" && item.key() != "roots") {
            errors.push_back(doc.ErrorAt(item.value(), "unknown key '" + item.key() + "' in a scene file"));
        }
    }
    ObjectTreeBuilder builder(doc, errors);
    for (const Json& node : root["roots"]) {
        if (std::unique_ptr<GameObject> object = builder.Build(node)) {
            roots.push_back(std::move(object));
        }
    }
    // Fields wait until the last root is built, so a component in the first root can name an id
    // registered in the third.
    builder.ApplyFields();
    ReportAll(errors); // problems of single objects: the scene is built without them
    return {};
}

} // namespace engine
