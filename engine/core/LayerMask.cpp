/*
 * Translates between layer names and numbers through the project settings that are current at the
 * time of the call, so a stored mask does not follow a later change of names.
 */
#include "engine/core/LayerMask.h"

#include "engine/core/ProjectSettings.h"

namespace engine {

int LayerMask::NameToLayer(std::string_view name) {
    return ProjectSettings::Current().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= ProjectSettings::kLayerCount) {
        return {};
    }
    return ProjectSettings::Current().layers[static_cast<size_t>(layer)];
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // An unknown name gives -1, which must not reach the shift. Layers 0 and 3 give 1 | 8 = 9.
        if (layer >= 0) {
            mask.value |= 1u << layer;
        }
    }
    return mask;
}

} // namespace engine
