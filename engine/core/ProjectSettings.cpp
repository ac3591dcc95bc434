/*
 * Answers lookups on layers and tags and holds the one current settings object. SetCurrent copies
 * into that object, so references returned by Current stay valid and see the new values.
 */
#include "engine/core/ProjectSettings.h"

namespace engine {

ProjectSettings::ProjectSettings() {
    // Every layer pair collides at first.
    layerCollisionMasks.fill(0xFFFFFFFFu);
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        return false;
    }
    return (layerCollisionMasks[static_cast<size_t>(a)] >> b) & 1u;
}

void ProjectSettings::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        return;
    }
    // Both rows are written to keep the matrix symmetric: separating layers 3 and 5 clears bit 5
    // of row 3 and bit 3 of row 5.
    auto set = [&](int row, int bit) {
        uint32_t& mask = layerCollisionMasks[static_cast<size_t>(row)];
        mask = collide ? (mask | (1u << bit)) : (mask & ~(1u << bit));
    };
    set(a, b);
    set(b, a);
}

int ProjectSettings::NameToLayer(std::string_view name) const {
    // Unnamed layers are empty strings, so an empty name would otherwise match one.
    if (name.empty()) {
        return -1;
    }
    for (int i = 0; i < kLayerCount; ++i) {
        if (layers[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    return -1;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    for (const std::string& t : tags) {
        if (t == tag) {
            return true;
        }
    }
    return false;
}

namespace {
ProjectSettings& CurrentSettings() {
    static ProjectSettings settings;
    return settings;
}
} // namespace

const ProjectSettings& ProjectSettings::Current() {
    return CurrentSettings();
}

void ProjectSettings::SetCurrent(const ProjectSettings& settings) {
    CurrentSettings() = settings;
}

} // namespace engine
