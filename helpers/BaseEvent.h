// BaseEvent: the base of every event on the event bus. A concrete event declares a public constant
// ID and sets id to it in its constructor; listeners tell the kinds apart by id before casting.
#pragma once

#include <cstdint>

namespace helpers {

class BaseEvent {
public:
    virtual ~BaseEvent() = 0;

    /// Identifies the kind of event; the bus routes by it.
    uint32_t id;

protected:
    explicit BaseEvent(uint32_t eventId) : id(eventId) {}
    BaseEvent(const BaseEvent&) = default;
    BaseEvent& operator=(const BaseEvent&) = default;
};

inline BaseEvent::~BaseEvent() = default;

} // namespace helpers
