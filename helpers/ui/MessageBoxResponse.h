// The answers of a message box. The values are bits of a response mask and, by bit position, the
// indices of the box's buttons (OK 0, Cancel 1, Yes 2, No 3).
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace helpers {

enum class MessageBoxResponse : int32_t { OK = 1, Cancel = 2, Yes = 4, No = 8 };
ENGINE_ENUM_NAMES(MessageBoxResponse, {{1, "OK"}, {2, "Cancel"}, {4, "Yes"}, {8, "No"}})

} // namespace helpers
