// Scenes: the engine has the active scene (boot, build index 0, or game, build index 1) and the
// scene of objects kept across loads (DontDestroyOnLoad). A scene owns its root objects.
#pragma once

#include "engine/core/Callback.h"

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
    int buildIndex() const { return m_buildIndex; }
    const std::string& name() const { return m_name; }
    size_t rootCount() const { return m_roots.size(); }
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

/// A background scene load. Progress goes from 0 to 0.9 while the scene is prepared, and to 1 when
/// it has been activated; with allowSceneActivation false it waits at 0.9.
class AsyncOperation {
public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    float m_progress = 0.f;
    bool m_done = false;
};

/// Supplies the objects of a scene by build index (the content layer implements it).
class ISceneSource {
public:
    virtual ~ISceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int buildIndex) const = 0;
    /// Builds the scene's root objects outside any scene; false (after logging why) on failure.
    virtual bool BuildScene(int buildIndex, std::vector<std::unique_ptr<GameObject>>& roots) = 0;
};

class SceneManager {
public:
    static Scene& GetActiveScene();
    static int sceneCountInBuildSettings();
    /// Replaces the active scene at the end of this frame (at once when called between frames).
    static void LoadScene(int buildIndex);
    /// Prepares the scene over the next frames and activates it when allowed.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    /// (previous scene, new scene), raised after the new scene's objects ran Awake and OnEnable.
    static Callback<Scene*, Scene*> activeSceneChanged;
    static Callback<Scene*> sceneLoaded;
};

} // namespace engine
