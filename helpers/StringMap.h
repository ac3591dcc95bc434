// StringMap: a hash map keyed by std::string that a std::string_view (or a literal) looks up
// without building a string first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace helpers {

struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class T>
using StringMap = std::unordered_map<std::string, T, TransparentStringHash, std::equal_to<>>;

} // namespace helpers
