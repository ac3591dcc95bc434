// LayerMaskExtension: membership of a layer number in a physics layer mask.
#pragma once

#include "engine/core/LayerMask.h"

namespace helpers {

class LayerMaskExtension {
public:
    LayerMaskExtension() = delete;

    /// Whether bit (layer mod 32) of the mask is set; any layer number wraps into 0 to 31.
    static bool ContainsLayer(engine::LayerMask mask, int layer) {
        return ((mask.value >> (static_cast<unsigned>(layer) & 31u)) & 1u) != 0;
    }
};

} // namespace helpers
