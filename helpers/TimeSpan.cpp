// TimeSpan is header-only (constexpr); this unit checks that the header stands on its own.
#include "helpers/TimeSpan.h"
