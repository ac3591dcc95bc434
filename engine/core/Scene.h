// Scene: the engine has the active scene (boot, build index 0, or game, build index 1) and the
// scene of objects kept across loads (DontDestroyOnLoad). A scene owns its root objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    Scene(int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// -1 for the scene of objects kept across loads.
    int BuildIndex() const { return m_buildIndex; }
    const std::string& Name() const { return m_name; }
    size_t RootCount() const { return m_roots.size(); }
    GameObject* GetRoot(size_t index) const { return m_roots[index].get(); }
    void GetRootGameObjects(std::vector<GameObject*>& out) const;

private:
    friend class GameObject;
    friend class Engine;
    friend class ObjectCopier;
    int m_buildIndex;
    std::string m_name;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

} // namespace engine
