// Scenes from content: the project settings list scene files by build index; a scene file is
//   { "kind": "scene", "roots": [ ...object nodes... ] }
// with ids shared by all of its roots. Each load builds the scene afresh from its file.
#pragma once

#include "engine/core/Result.h"
#include "engine/core/SceneSource.h"

#include <string>
#include <vector>

namespace engine {

class ContentSceneSource final : public ISceneSource {
public:
    /// Scene file paths by build index (relative to the content folder).
    explicit ContentSceneSource(std::vector<std::string> scenePaths);

    int SceneCount() const override { return static_cast<int>(m_paths.size()); }
    std::string SceneName(int buildIndex) const override;
    bool BuildScene(int buildIndex, std::vector<std::unique_ptr<GameObject>>& roots) override;

    /// Builds the roots of a scene file; a failure (after reporting, with the same reasons) when the
    /// file is missing or broken.
    static Status BuildSceneFile(const std::string& path, std::vector<std::unique_ptr<GameObject>>& roots);

private:
    std::vector<std::string> m_paths;
};

} // namespace engine
