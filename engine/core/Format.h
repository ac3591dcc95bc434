// Composite formatting with numbered placeholders, as the game's messages are written:
// Format("Object '{0}' needs {1}", name, count). Unknown or out-of-range placeholders stay as text.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

namespace detail {
inline std::string FormatArg(const std::string& s) {
    return s;
}
inline std::string FormatArg(std::string_view s) {
    return std::string(s);
}
// A null pointer gives empty text, since building a std::string from null is undefined.
inline std::string FormatArg(const char* s) {
    return s ? s : "";
}
// bool is an integral type too; as an exact non-template match this overload wins over the
// template below, which would print 1 or 0.
inline std::string FormatArg(bool b) {
    return b ? "True" : "False";
}
std::string FormatArg(float f);
std::string FormatArg(double d);
inline std::string FormatArg(const Vector2& v) {
    return ToString(v);
}
inline std::string FormatArg(const Vector3& v) {
    return ToString(v);
}
inline std::string FormatArg(const Quaternion& q) {
    return ToString(q);
}
inline std::string FormatArg(const Color& c) {
    return ToString(c);
}
// Characters count as integers here, so 'A' comes out as 65.
template <class T>
requires std::is_integral_v<T> std::string FormatArg(T v) {
    return std::to_string(v);
}
// Enums print their numeric value, not the enumerator's name.
template <class T>
requires std::is_enum_v<T> std::string FormatArg(T v) {
    return std::to_string(static_cast<long long>(v));
}
std::string Substitute(std::string_view format, const std::string* args, size_t count);
} // namespace detail

template <class... Args> std::string Format(std::string_view format, const Args&... args) {
    // Without arguments the text is returned unprocessed, so "{{" stays doubled; with at least one
    // argument Substitute turns it into "{".
    if constexpr (sizeof...(Args) == 0) {
        return std::string(format);
    } else {
        // Placeholder {n} refers to position n in this array.
        const std::string strings[] = {detail::FormatArg(args)...};
        return detail::Substitute(format, strings, sizeof...(Args));
    }
}

} // namespace engine
