// ISceneSource: where the engine's scenes come from, by build index (the content layer builds them
// from scene files; without one the engine makes empty scenes).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

/// Supplies the objects of a scene by build index (the content layer implements it).
class ISceneSource {
public:
    virtual ~ISceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int buildIndex) const = 0;
    /// Builds the scene's root objects outside any scene; false (after logging why) on failure.
    virtual bool BuildScene(int buildIndex, std::vector<std::unique_ptr<GameObject>>& roots) = 0;
};

} // namespace engine
