// The kinds of advertisement an ad event is about (an argument of FacebookManager::SendAdEvent).
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace game {

enum class AdEventType : int32_t { Interstitial = 0, Rewarded = 1, Banner = 2 };
ENGINE_ENUM_NAMES(AdEventType, {{0, "Interstitial"}, {1, "Rewarded"}, {2, "Banner"}})

} // namespace game
