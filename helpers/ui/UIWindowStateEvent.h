// Delivered at once by a window when it opens (is enabled) and when it starts to close; the audio
// manager plays the window sounds from it.
#pragma once

#include "helpers/BaseEvent.h"

#include <string>

namespace helpers {

struct UIWindowStateEvent final : BaseEvent {
    static constexpr uint32_t ID = 0xE2F1E7C0u;
    UIWindowStateEvent(bool opening, bool sounds, std::string name)
        : BaseEvent(ID), isOpening(opening), soundsEnabled(sounds), windowName(std::move(name)) {}

    bool isOpening;
    bool soundsEnabled;     ///< the window's SoundsEnabled: window sounds play only when set
    std::string windowName; ///< the window object's name
};

} // namespace helpers
