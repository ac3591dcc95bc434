// The game's UI layers: a larger layer is drawn on top.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace game {

enum class UILayer : int32_t {
    BlackBackground = -1, ///< the dimming background
    Default = 0,          ///< the heads-up display
    PopupWindow = 1,      ///< win and lose screens; the lowest layer of popup elements
    MessageBox = 2,       ///< message boxes
};
ENGINE_ENUM_NAMES(UILayer, {{-1, "BlackBackground"}, {0, "Default"}, {1, "PopupWindow"}, {2, "MessageBox"}})

} // namespace game
