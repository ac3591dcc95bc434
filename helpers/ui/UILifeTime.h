// How long a UI element created by the UI manager lives.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace helpers {

enum class UILifeTime : int32_t {
    Permanent = 0,    ///< stays until it is removed explicitly
    CurrentScene = 1, ///< destroyed when the engine's active scene changes
};
ENGINE_ENUM_NAMES(UILifeTime, {{0, "Permanent"}, {1, "CurrentScene"}})

} // namespace helpers
