// The fixed 32-bit hash of state and parameter names (FNV-1a over the name's bytes), so that code can
// name them by number: Animator::StringToHash("speed") is the same value on every machine and run.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

constexpr int32_t AnimatorNameHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

} // namespace engine
