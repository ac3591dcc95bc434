// `holdrun check`: loads every asset and scene under the content folder and collects every problem
// it finds. Subsystems add their own checks (levels, for instance) as validators.
#pragma once

#include "engine/content/Assets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class ContentCheck {
public:
    /// Runs after every file has loaded; appends what it finds.
    using Validator = std::function<void(std::vector<ContentError>& problems)>;
    static void AddValidator(Validator validator);

    /// Loads the project settings (and installs them as current, refused values at their defaults),
    /// then every file of the content folder that a loader knows. The asset cache is cleared first
    /// and left filled.
    static std::vector<ContentError> Run(const std::string& settingsPath = "ProjectSettings.json");

    /// For validators, while the check runs: the roots built from a scene file (content path), or
    /// null when the check built no scene from that path.
    static const std::vector<std::unique_ptr<GameObject>>* BuiltScene(const std::string& path);
};

} // namespace engine
