#include "engine/content/ContentCheck.h"

#include "AssetsInternal.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace engine {

namespace {
std::vector<ContentCheck::Validator>& Validators() {
    static std::vector<ContentCheck::Validator> validators;
    return validators;
}

using SceneRoots = std::vector<std::unique_ptr<GameObject>>;

/// The scenes of the running check by content path; emptied before it returns.
std::map<std::string, SceneRoots, std::less<>>& BuiltScenes() {
    static std::map<std::string, SceneRoots, std::less<>> scenes;
    return scenes;
}
} // namespace

void ContentCheck::AddValidator(Validator validator) {
    Validators().push_back(std::move(validator));
}

std::vector<ContentError> ContentCheck::Run(const std::string& settingsPath) {
    Assets::ClearCache();
    Assets::TakeErrors();
    ProjectSettings settings;
    // Refused settings are reported (the check returns every reported problem) and keep their
    // defaults: the rest of the content is still checked against the settings that did load.
    static_cast<void>(LoadProjectSettings(settingsPath, settings));
    ProjectSettings::SetCurrent(settings);
    BuiltScenes().clear();
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    const fs::path root(Assets::Root());
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (file == settingsPath) {
            continue;
        }
        if (file.size() > 5 && file.substr(file.size() - 5) == ".json") {
            content::JsonDocument doc;
            if (!content::LoadDocument(file, doc)) {
                continue;
            }
            const std::string kind = content::FileKind(doc.Root());
            // Built from the document already read: reading it again would report its problems twice.
            // A failure is reported, and so among the problems the check returns.
            if (kind == "scene") {
                SceneRoots roots;
                if (content::BuildScene(doc, roots)) {
                    BuiltScenes()[file] = std::move(roots);
                }
            } else if (kind == "prefab" || kind == "asset") {
                if (!Assets::Find(file)) {
                    static_cast<void>(content::LoadJsonAsset(file, doc));
                }
            } else {
                Assets::Report(doc.ErrorAt(doc.Root(), "unknown kind of content file '" + kind + "'"));
            }
        } else {
            // Other files are checked when a loader knows them (sounds, textures); the rest (notes,
            // scripts) is not content.
            if (Assets::HasLoaderFor(file)) {
                static_cast<void>(Assets::LoadAny(file)); // a failure is reported, as above
            }
        }
    }
    std::vector<ContentError> problems = Assets::TakeErrors();
    for (const Validator& validator : Validators()) {
        validator(problems);
    }
    BuiltScenes().clear();
    return problems;
}

const std::vector<std::unique_ptr<GameObject>>* ContentCheck::BuiltScene(const std::string& path) {
    auto it = BuiltScenes().find(path);
    return it == BuiltScenes().end() ? nullptr : &it->second;
}

} // namespace engine
