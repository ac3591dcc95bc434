// QualitySettings: which of the project's quality levels is in use, and its change notification.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/ProjectSettings.h"

#include <string>
#include <vector>

namespace engine {

class QualitySettings {
public:
    static int GetQualityLevel();
    /// Index into the project's quality levels (clamped); raises qualityLevelChanged.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static std::vector<std::string> Names();
    static const QualityLevel& Current();
    /// (new index, applyExpensiveChanges)
    static Callback<int, bool> qualityLevelChanged;

private:
    friend class Engine;
    /// A new engine starts at the project's default level.
    static void ResetForEngine(const ProjectSettings& settings);
    static int s_level;
};

} // namespace engine
