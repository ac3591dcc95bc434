// EventManager: the process-wide publish/subscribe bus. Producers queue events for the next pump or
// deliver them at once; listeners register per event id. The game pumps it once per frame with a
// real-time budget, so bursts of queued events spread over several frames.
#pragma once

#include "helpers/BaseEvent.h"
#include "helpers/IEventListener.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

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
    /// Queues the event under the same rule, moved (or copied, for an lvalue) into storage the bus
    /// reuses: an event of at most kPooledEventBytes costs no allocation once the bus has held as
    /// many at a time before; a larger one is moved to the heap. The event is stored as the class
    /// it is passed as, which must therefore be final (a base reference would cut it short).
    template <class E>
    requires std::derived_from<std::remove_cvref_t<E>, BaseEvent>
    static bool QueueEvent(E&& baseEvent);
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

    /// Events up to this size (and of no stricter alignment than std::max_align_t) queued by value
    /// live in the bus's reused storage.
    static constexpr size_t kPooledEventBytes = 64;

private:
    friend class IEventListener;
    /// Builds the event in the bus's storage from source and queues it when eventId has a list.
    using ConstructEvent = BaseEvent* (*)(void* storage, void* source);
    static bool QueuePooledEvent(uint32_t eventId, ConstructEvent construct, void* source);
    /// Takes every entry of a dying listener out of the lists.
    static void ForgetListener(IEventListener& listener);
};

template <class E>
requires std::derived_from<std::remove_cvref_t<E>, BaseEvent>
bool EventManager::QueueEvent(E&& baseEvent) {
    using Event = std::remove_cvref_t<E>;
    using Source = std::remove_reference_t<E>;
    static_assert(std::is_final_v<Event>,
                  "EventManager::QueueEvent copies the event as the class it is given: mark the event class "
                  "final, or queue a std::unique_ptr to it");
    if constexpr (sizeof(Event) <= kPooledEventBytes && alignof(Event) <= alignof(std::max_align_t)) {
        ConstructEvent construct = [](void* storage, void* source) -> BaseEvent* {
            return ::new (storage) Event(std::forward<E>(*static_cast<Source*>(source)));
        };
        return QueuePooledEvent(baseEvent.id, construct,
                                const_cast<std::remove_const_t<Source>*>(&baseEvent));
    } else {
        return QueueEvent(std::unique_ptr<BaseEvent>(std::make_unique<Event>(std::forward<E>(baseEvent))));
    }
}

} // namespace helpers
