// SceneManager: loading scenes, at the end of the frame or in the background, and the notifications
// of a scene change, for components (the running engine does the work).
#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/core/Callback.h"

#include <memory>

namespace engine {

class Scene;

class SceneManager {
public:
    static Scene& ActiveScene();
    static int SceneCountInBuildSettings();
    /// Replaces the active scene at the end of this frame (at once when called between frames).
    static void LoadScene(int buildIndex);
    /// Prepares the scene over the next frames and activates it when allowed.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    /// (previous scene, new scene), raised after the new scene's objects ran Awake and OnEnable.
    static Callback<Scene*, Scene*> activeSceneChanged;
    static Callback<Scene*> sceneLoaded;
};

} // namespace engine
