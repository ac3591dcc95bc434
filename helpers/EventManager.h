// EventManager: the process-wide publish/subscribe bus. Producers queue events for the next pump or
// deliver them at once; listeners register per event id. The game pumps it once per frame with a
// real-time budget, so bursts of queued events spread over several frames.
#pragma once

#include "helpers/BaseEvent.h"
#include "helpers/IEventListener.h"

#include <cstdint>
#include <memory>

namespace helpers {

/// Every operation holds one re-entrant lock for its whole run, listener calls included, so a
/// listener may add or remove listeners, queue events or deliver events from inside OnEvent.
/// Listeners hear an event in reverse order of registration (the last registered first).
class EventManager {
public:
    EventManager() = delete;

    /// Appends the listener to the id's list, creating the list on the id's first registration.
    /// No duplicate check: a listener added twice hears each event twice. Lists are never removed.
    static void AddListener(IEventListener& listener, uint32_t eventId);
    /// Removes the most recently added entry of this listener for the id; nothing if it has none.
    static void RemoveListener(IEventListener& listener, uint32_t eventId);

    /// Takes ownership and queues the event for a later pump when its id has a list (even an empty
    /// one): true. Otherwise drops the event: false. Null events are dropped (false).
    static bool QueueEvent(std::unique_ptr<BaseEvent> baseEvent);
    /// Delivers the event at once when its id has a list: true; otherwise false. The caller keeps
    /// ownership.
    static bool ProcessEventNow(BaseEvent& baseEvent);

    /// Delivers the events of the queue that was active at the call, oldest first, until it is empty
    /// or more than maxTime seconds of real time (Time::RealtimeSinceStartup) have passed; the budget
    /// is tested after each delivery, so at least one event with listeners goes out. Events queued
    /// meanwhile go to the other queue and wait for the next pump; leftovers wait two pumps and are
    /// overtaken by what was queued in between. A failure thrown by a listener propagates; the
    /// events not yet delivered stay queued. Allocates nothing once the queues have grown.
    static void Process(float maxTime);

    /// Back to the state of first use: no lists, both queues empty (their events destroyed), the
    /// first queue active. For tests, between cases; refused (with an error) during a delivery.
    static void ResetForTests();

private:
    friend class IEventListener;
    /// Takes every entry of a dying listener out of the lists.
    static void ForgetListener(IEventListener& listener);
};

} // namespace helpers
