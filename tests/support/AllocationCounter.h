// Counts heap allocations of the whole process. Only executables that link AllocationCounter.cpp
// (which replaces the global operator new) count; elsewhere the count stays 0.
#pragma once

#include <cstdint>

namespace testing_support {
uint64_t AllocationCount();
}
