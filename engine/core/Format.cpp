/*
 * Turns floating-point arguments into text and fills the numbered placeholders of a format string
 * from an array of finished strings.
 */
#include "engine/core/Format.h"

#include <cstdio>

namespace engine::detail {

std::string FormatArg(float f) {
    return FormatArg(static_cast<double>(f));
}

std::string FormatArg(double d) {
    char buf[64];
    // %g keeps six significant digits: 0.1f widened to double still prints as 0.1, and 1234567
    // prints as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

std::string Substitute(std::string_view format, const std::string* args, size_t count) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            // For "{1}" at i = 0, j stops at 2 with index 1, and i = 2 resumes after the brace.
            // Inserted text is not scanned again, so braces inside an argument stay as they are.
            if (digits && j < format.size() && format[j] == '}' && index < count) {
                out += args[index];
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace engine::detail
