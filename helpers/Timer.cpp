// Timer is header-only so that its operations inline at the call sites.
#include "helpers/Timer.h"
