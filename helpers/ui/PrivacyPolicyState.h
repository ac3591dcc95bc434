// PrivacyPolicyState: the pages of the consent window. A state's value is also the index of its
// page object in the window's page list.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace helpers {

enum class PrivacyPolicyState : int32_t {
    Invalid = -1,            ///< before the first page is chosen
    Welcome = 0,             ///< the first page
    HowWeUseYourData = 1,    ///< what the data is used for
    DataSettingsManager = 2, ///< the two consent toggles
    DataSettingsWarning = 3, ///< accepted without giving both consents
};
ENGINE_ENUM_NAMES(PrivacyPolicyState, {{-1, "Invalid"},
                                       {0, "Welcome"},
                                       {1, "HowWeUseYourData"},
                                       {2, "DataSettingsManager"},
                                       {3, "DataSettingsWarning"}})

} // namespace helpers
