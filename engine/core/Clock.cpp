/*
 * Gives seconds since construction from the steady clock, unaffected by system time changes.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {

static long long SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RealClock::RealClock() : m_startNanoseconds(SteadyNanoseconds()) {}

double RealClock::Now() const {
    // Subtracts as integers first, before rounding to double.
    return static_cast<double>(SteadyNanoseconds() - m_startNanoseconds) * 1e-9;
}

} // namespace engine
