// LevelPrefabLoader: loads level templates packed as separate archive files in the read-only data
// folder (Application::StreamingAssetsPath() + "/Android/"), asynchronously over frames. Its owner
// calls Update() every frame; each level advances at most one state per call.
#pragma once

#include "engine/content/AssetBundle.h"

#include <memory>
#include <string>
#include <vector>

namespace helpers {

class LevelPrefabLoader {
public:
    enum class State : int32_t { NotLoaded = 0, Creating = 1, Loading = 2, Loaded = 3 };

    struct LevelData {
        State m_state = State::NotLoaded;
        std::shared_ptr<engine::AssetBundleCreateRequest> m_createRequest;
        engine::AssetRef<engine::AssetBundle> m_assetBundle;
        std::shared_ptr<engine::AssetBundleRequest> m_loadRequest;
        engine::AssetRef<engine::Prefab> m_prefab;
    };

    /// levelPathFormat: a composite format with one argument ("level_{0:00}.bundle"), given
    /// levelIndex + levelIndexOffsetInPath.
    LevelPrefabLoader(std::string levelPathFormat, int levelIndexOffsetInPath);

    void StartLoad(int levelIndex);
    void Update();
    /// The loaded template, or null (not started, still loading, or failed).
    engine::AssetRef<engine::Prefab> GetLoadedLevel(int levelIndex) const;
    bool IsLoadingFinished(int levelIndex) const;

    /// Composite formatting of one integer: "{0}", "{0:D2}", "{0:00}"; "{{" and "}}" escape braces.
    static std::string FormatIndex(const std::string& format, int value);

private:
    /// The level's entry, or null when it was never started.
    const LevelData* Find(int levelIndex) const;

    std::vector<std::unique_ptr<LevelData>> m_levels;
    std::string m_levelPathFormat;
    int m_levelIndexOffsetInPath;
};

} // namespace helpers
