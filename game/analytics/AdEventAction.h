// What happened to an advertisement (an argument of FacebookManager::SendAdEvent).
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace game {

enum class AdEventAction : int32_t {
    Clicked = 0,
    Shown = 1,
    Closed = 2,
    RewardReceived = 3,
    FailedToShow = 4
};
ENGINE_ENUM_NAMES(AdEventAction,
                  {{0, "Clicked"}, {1, "Shown"}, {2, "Closed"}, {3, "RewardReceived"}, {4, "FailedToShow"}})

} // namespace game
