// Counts heap allocations of the whole process (the executable replaces the global operator new),
// so the headless run, the allocation tests and the benchmarks can report allocations per frame.
#pragma once

#include <cstdint>

namespace app {
uint64_t AllocationCount();
}
