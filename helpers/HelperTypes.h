// Makes the helper library's component and data classes known to content by name.
#pragma once

namespace helpers {
void RegisterHelperTypes();
}
