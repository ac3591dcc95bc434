// A 32-bit set of physics layer numbers, with the layer names of the project settings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
    bool operator==(const LayerMask&) const = default;

    /// Layer number of a name in the current project settings, or -1.
    static int NameToLayer(std::string_view name);
    /// Name of a layer number, or the empty string.
    static std::string LayerToName(int layer);
    /// The mask of the named layers; unknown names are left out.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

} // namespace engine
