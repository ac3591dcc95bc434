// The engine's one shared random generator (xorshift128), seedable so that a run with a given
// seed is repeatable. Float ranges include both ends; int ranges exclude the upper bound.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    struct State {
        uint32_t s0, s1, s2, s3;
    };

    static void InitState(uint32_t seed);
    static State GetState() { return s_state; }
    static void SetState(const State& state) { s_state = state; }

    /// Uniform in [0, 1], both ends included.
    static float Value();
    /// Uniform in [min, max], both ends included.
    static float Range(float min, float max);
    /// Uniform in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    /// The raw next 32 bits.
    static uint32_t NextUInt();

private:
    static State s_state;
};

} // namespace engine
