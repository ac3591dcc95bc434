// What the holdrun commands share: numbers read from the command line.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

namespace app {

/// The whole text as a finite number.
inline bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && end != text.c_str() && std::isfinite(out);
}

} // namespace app
