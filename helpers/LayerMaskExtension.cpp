// LayerMaskExtension is header-only so that the bit test inlines at the call sites.
#include "helpers/LayerMaskExtension.h"
