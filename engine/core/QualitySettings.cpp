/*
 * Tracks the chosen index into the project's quality levels. SetQualityLevel stores the clamped
 * index before notifying listeners, so they already see the new level; ResetForEngine sets it
 * silently.
 */
#include "engine/core/QualitySettings.h"

#include <algorithm>

namespace engine {

int QualitySettings::s_level = 0;
Callback<int, bool> QualitySettings::qualityLevelChanged;

void QualitySettings::ResetForEngine(const ProjectSettings& settings) {
    // With no levels, size minus one is -1; the max raises it to 0, keeping the clamp range valid.
    s_level = std::clamp(settings.defaultQualityLevel, 0,
                         std::max(0, static_cast<int>(settings.qualityLevels.size()) - 1));
}

int QualitySettings::GetQualityLevel() {
    return s_level;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    const int count = static_cast<int>(ProjectSettings::Current().qualityLevels.size());
    if (count == 0) {
        return;
    }
    s_level = std::clamp(index, 0, count - 1);
    qualityLevelChanged.Invoke(s_level, applyExpensiveChanges);
}

std::vector<std::string> QualitySettings::Names() {
    std::vector<std::string> result;
    for (const QualityLevel& level : ProjectSettings::Current().qualityLevels) {
        result.push_back(level.name);
    }
    return result;
}

const QualityLevel& QualitySettings::Current() {
    static const QualityLevel kNone{"Default"};
    const auto& levels = ProjectSettings::Current().qualityLevels;
    // Clamped again because the settings may since have been replaced by ones with fewer levels:
    // index 2 in a one-level list gives 0.
    return levels.empty() ? kNone
                          : levels[static_cast<size_t>(std::clamp(s_level, 0, int(levels.size()) - 1))];
}

} // namespace engine
