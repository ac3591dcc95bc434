/*
 * Produces every random value by advancing one shared four-word state, so after seeding the order
 * of calls determines each result.
 */
#include "engine/core/Random.h"

namespace engine {

Random::State Random::s_state = {1, 1812433254u, 3713160357u, 3622221838u};

void Random::InitState(uint32_t seed) {
    s_state.s0 = seed;
    // Even seed 0 gives s1 = 1, avoiding the all-zero state, from which xorshift yields only
    // zeros.
    s_state.s1 = s_state.s0 * 1812433253u + 1u;
    s_state.s2 = s_state.s1 * 1812433253u + 1u;
    s_state.s3 = s_state.s2 * 1812433253u + 1u;
}

uint32_t Random::NextUInt() {
    uint32_t t = s_state.s0 ^ (s_state.s0 << 11);
    s_state.s0 = s_state.s1;
    s_state.s1 = s_state.s2;
    s_state.s2 = s_state.s3;
    s_state.s3 = s_state.s3 ^ (s_state.s3 >> 19) ^ t ^ (t >> 8);
    return s_state.s3;
}

float Random::Value() {
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) {
    const float t = Value();
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Widened to 64 bits so that max - min cannot overflow; for [-3, 2) the span is 5, and a raw
    // 12 gives -1.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

} // namespace engine
