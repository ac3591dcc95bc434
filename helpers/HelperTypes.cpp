#include "helpers/HelperTypes.h"

namespace helpers {

void RegisterHelperTypes() {}

} // namespace helpers
