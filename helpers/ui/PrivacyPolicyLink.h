// PrivacyPolicyLink: one link of the consent window, its button's label and the address it opens.
#pragma once

#include "engine/core/Reflection.h"

#include <string>

namespace helpers {

struct PrivacyPolicyLink {
    ENGINE_STRUCT(PrivacyPolicyLink)
    static void Reflect(engine::TypeBuilder<PrivacyPolicyLink>& t);

    /// The button's label; empty: the address is shown instead.
    std::string text;
    std::string url;
};

} // namespace helpers
