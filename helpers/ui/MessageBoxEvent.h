// Message-box notifications on the event bus: MessageBoxEvent is queued by the UI manager when it
// opens and when it closes a box; UIMessageBoxClickedEvent by the box on every answer click.
#pragma once

#include "helpers/BaseEvent.h"
#include "helpers/ui/MessageBoxResponse.h"

namespace helpers {

struct MessageBoxEvent final : BaseEvent {
    static constexpr uint32_t ID = 0x54E1ED73u;
    MessageBoxEvent(bool opening, bool error, int mask)
        : BaseEvent(ID), isOpening(opening), isError(error), responseMask(mask) {}

    bool isOpening;
    bool isError;     ///< an error box rather than an information box
    int responseMask; ///< the box's answer buttons (bits of MessageBoxResponse)
};

struct UIMessageBoxClickedEvent final : BaseEvent {
    static constexpr uint32_t ID = 0xE28E1582u;
    explicit UIMessageBoxClickedEvent(MessageBoxResponse r) : BaseEvent(ID), response(r) {}

    MessageBoxResponse response;
};

} // namespace helpers
