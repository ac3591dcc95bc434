// Debug lines that services collect (collider outlines, trigger volumes) and the renderer draws on
// request. Cleared by whoever fills it, once per frame.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct DebugLine {
    Vector3 from;
    Vector3 to;
    Color color;
};

using DebugLineList = std::vector<DebugLine>;

} // namespace engine
