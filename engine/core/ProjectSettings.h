// Project-wide settings that content supplies (content/ProjectSettings.json): tags, the 32 physics
// layers and their collision matrix, physics query and contact options, quality levels, the fixed
// step and the build list of scenes. The engine installs one set as current at start-up.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Which pairs without a dynamic body still report collisions.
enum class ContactPairsMode : int32_t {
    DefaultContactPairs = 0,
    EnableKinematicKinematicPairs = 1,
    EnableKinematicStaticPairs = 2,
    EnableAllContactPairs = 3,
};

struct QualityLevel {
    std::string name;
    /// Side of the directional light's shadow map in texels; 0 turns real-time shadows off.
    int shadowResolution = 1024;
    /// World units from the camera within which shadows are drawn.
    float shadowDistance = 60.f;
    /// Multisample count of the window's back buffer (0 or 1: none).
    int antiAliasing = 0;
};

struct ProjectSettings {
    static constexpr int kLayerCount = 32;
    /// The range of fixedTimestep in seconds: a smaller step has the simulation run thousands of
    /// physics steps a frame, a larger one makes collisions too coarse to play.
    static constexpr float kMinFixedTimestep = 0.001f;
    static constexpr float kMaxFixedTimestep = 0.1f;

    std::string productName = "HoldRun";
    std::vector<std::string> tags = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
                                     "MainCamera", "Player",  "GameController"};
    std::array<std::string, kLayerCount> layers = {"Default", "TransparentFX", "Ignore Raycast",
                                                   "",        "Water",         "UI"};
    /// Bit j of entry i: layers i and j collide. Kept symmetric.
    std::array<uint32_t, kLayerCount> layerCollisionMasks;
    bool queriesHitTriggers = true;
    Vector3 gravity{0.f, -9.81f, 0.f};
    ContactPairsMode contactPairsMode = ContactPairsMode::DefaultContactPairs;
    float fixedTimestep = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    std::vector<QualityLevel> qualityLevels = {
        {"Low", 0, 40.f, 0}, {"Medium", 1024, 60.f, 0}, {"High", 2048, 80.f, 4}};
    int defaultQualityLevel = 2;
    /// Content paths of the scenes by build index (0: boot, 1: game).
    std::vector<std::string> scenes;

    ProjectSettings();

    bool LayersCollide(int a, int b) const;
    void SetLayerCollision(int a, int b, bool collide);
    /// Layer number by name, or -1.
    int NameToLayer(std::string_view name) const;
    bool HasTag(std::string_view tag) const;

    /// The settings the running engine uses (defaults until an engine installs its own).
    static const ProjectSettings& Current();
    static void SetCurrent(const ProjectSettings& settings);
};

} // namespace engine
