// Announced on the event bus by the review prompt when the player confirms a rating or closes the
// prompt without one; the analytics logger reports it as "rate_us".
#pragma once

#include "helpers/BaseEvent.h"

namespace helpers {

struct Event_ReviewPrompt final : BaseEvent {
    static constexpr uint32_t ID = 0x306A1AE2u;
    explicit Event_ReviewPrompt(int ratingGiven) : BaseEvent(ID), rating(ratingGiven) {}

    int rating; ///< the confirmed rating, or 0 when the prompt was closed with its close button
};

} // namespace helpers
