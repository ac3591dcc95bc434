// EventManager: listener lists per id, the double-buffered queue of owned events and the pump.
#include "helpers/EventManager.h"

#include "engine/core/Debug.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace helpers {

namespace {

using ListenerList = std::vector<IEventListener*>;

/// Storage for one event queued by value. Free slots link through their first bytes.
union EventSlot {
    EventSlot* m_nextFree;
    alignas(std::max_align_t) std::byte m_bytes[EventManager::kPooledEventBytes];
};

/// Slots for events queued by value, in chunks that never move or shrink, so that once the pool has
/// held the largest number of events queued at a time, queueing by value allocates nothing.
class EventSlotPool {
public:
    void* Acquire() {
        if (!m_firstFree) {
            Grow();
        }
        EventSlot* slot = m_firstFree;
        m_firstFree = slot->m_nextFree;
        return slot->m_bytes;
    }

    void Release(void* storage) {
        EventSlot* slot = static_cast<EventSlot*>(storage);
        slot->m_nextFree = m_firstFree;
        m_firstFree = slot;
    }

private:
    void Grow() {
        const size_t count = std::max<size_t>(16, m_capacity);
        m_chunks.push_back(std::make_unique<EventSlot[]>(count));
        EventSlot* chunk = m_chunks.back().get();
        for (size_t i = 0; i < count; ++i) {
            chunk[i].m_nextFree = i + 1 < count ? &chunk[i + 1] : m_firstFree;
        }
        m_firstFree = chunk;
        m_capacity += count;
    }

    std::vector<std::unique_ptr<EventSlot[]>> m_chunks;
    EventSlot* m_firstFree = nullptr;
    size_t m_capacity = 0;
};

/// A queued event with the list it goes to, found when it was queued: lists keep their address and
/// stay in the map until the queues are emptied with them (ResetForTests).
struct QueuedEvent {
    BaseEvent* m_event;
    ListenerList* m_listeners;
    /// Where the event lives when it was queued by value; null when the bus owns it on the heap.
    void* m_pooledStorage;
};

/// Destroys a queued event and gives back its storage.
void DestroyQueuedEvent(EventSlotPool& pool, const QueuedEvent& queued) {
    if (queued.m_pooledStorage) {
        queued.m_event->~BaseEvent();
        pool.Release(queued.m_pooledStorage);
    } else {
        delete queued.m_event;
    }
}

/// Destroys a queued event when it leaves scope, also when a listener throws.
class DestroyAtScopeEnd {
public:
    DestroyAtScopeEnd(EventSlotPool& pool, const QueuedEvent& queued) : m_pool(pool), m_queued(queued) {}
    ~DestroyAtScopeEnd() { DestroyQueuedEvent(m_pool, m_queued); }
    DestroyAtScopeEnd(const DestroyAtScopeEnd&) = delete;
    DestroyAtScopeEnd& operator=(const DestroyAtScopeEnd&) = delete;

private:
    EventSlotPool& m_pool;
    QueuedEvent m_queued;
};

/// FIFO ring of queued events. It grows by doubling and never shrinks, so once it has reached the
/// largest burst, queuing and pumping allocate nothing.
class EventQueue {
public:
    bool Empty() const { return m_count == 0; }

    void Push(const QueuedEvent& event) {
        if (m_count == m_slots.size()) {
            Grow();
        }
        m_slots[(m_head + m_count) & m_indexMask] = event;
        ++m_count;
    }

    QueuedEvent PopFront() {
        const QueuedEvent event = m_slots[m_head];
        m_head = (m_head + 1) & m_indexMask;
        --m_count;
        return event;
    }

    void Clear(EventSlotPool& pool) {
        while (!Empty()) {
            DestroyQueuedEvent(pool, PopFront());
        }
        m_head = 0;
    }

private:
    void Grow() {
        // Capacity stays a power of two so that wrapping is a mask.
        std::vector<QueuedEvent> bigger(std::max<size_t>(16, m_slots.size() * 2));
        for (size_t i = 0; i < m_count; ++i) {
            bigger[i] = m_slots[(m_head + i) & m_indexMask];
        }
        m_slots.swap(bigger);
        m_indexMask = m_slots.size() - 1;
        m_head = 0;
    }

    std::vector<QueuedEvent> m_slots;
    size_t m_indexMask = 0; ///< capacity - 1
    size_t m_head = 0;
    size_t m_count = 0;
};

struct BusState {
    std::recursive_mutex m_lockObj;
    /// Node-based: a list keeps its address while ids are added, and lists are never erased.
    std::unordered_map<uint32_t, ListenerList> m_listenerMap;
    EventQueue m_eventQueues[2];
    /// Storage of the events queued by value; outlives both queues' events.
    EventSlotPool m_eventSlots;
    /// Switched by Process before it takes the lock, hence atomic.
    std::atomic<int32_t> m_activeQueueIndex{0};
    /// Deliveries running now (listeners can deliver from inside a delivery).
    int m_deliveryDepth = 0;
    /// Some lists hold null entries left by listeners destroyed during a delivery.
    bool m_hasForgottenEntries = false;
    /// The list found last and its id: producers raise bursts of one kind. Valid until the map is
    /// cleared, since lists keep their address and are never erased.
    uint32_t m_lastFoundId = 0;
    ListenerList* m_lastFoundListeners = nullptr;
};

/// Created on first use and never destroyed, so listeners that die during static destruction can
/// still leave their lists.
BusState& Bus() {
    static BusState* const s_bus = new BusState();
    return *s_bus;
}

ListenerList* FindListenersOrNull(BusState& bus, uint32_t eventId) {
    if (bus.m_lastFoundListeners && bus.m_lastFoundId == eventId) {
        return bus.m_lastFoundListeners;
    }
    const auto found = bus.m_listenerMap.find(eventId);
    if (found == bus.m_listenerMap.end()) {
        return nullptr;
    }
    bus.m_lastFoundId = eventId;
    bus.m_lastFoundListeners = &found->second;
    return &found->second;
}

void EraseForgottenEntries(BusState& bus) {
    for (auto& [id, listeners] : bus.m_listenerMap) {
        std::erase(listeners, nullptr);
    }
    bus.m_hasForgottenEntries = false;
}

/// Counts a delivery in progress. When the outermost one ends (normally or by a thrown failure),
/// the entries of listeners destroyed meanwhile are erased; during a delivery they are only nulled
/// so that the indices of the walk stay where listeners expect them.
class DeliveryScope {
public:
    explicit DeliveryScope(BusState& bus) : m_bus(bus) { ++m_bus.m_deliveryDepth; }
    ~DeliveryScope() {
        if (--m_bus.m_deliveryDepth == 0 && m_bus.m_hasForgottenEntries) {
            EraseForgottenEntries(m_bus);
        }
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    BusState& m_bus;
};

/// Walks the list downwards from its last entry, re-reading its size at every step: listeners
/// appended meanwhile do not hear this event, indices beyond a shrunken list are skipped, and a
/// listener that removes itself does not disturb those registered before it.
void Deliver(BusState& bus, BaseEvent& event, ListenerList& listeners) {
    DeliveryScope scope(bus);
    for (std::ptrdiff_t i = std::ssize(listeners) - 1; i >= 0; --i) {
        if (i < std::ssize(listeners)) {
            if (IEventListener* listener = listeners[static_cast<size_t>(i)]) {
                listener->OnEvent(event);
            }
        }
    }
}

} // namespace

void EventManager::AddListener(IEventListener& listener, uint32_t eventId) {
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    bus.m_listenerMap[eventId].push_back(&listener);
}

void EventManager::RemoveListener(IEventListener& listener, uint32_t eventId) {
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    const auto found = bus.m_listenerMap.find(eventId);
    if (found == bus.m_listenerMap.end()) {
        return;
    }
    ListenerList& listeners = found->second;
    for (std::ptrdiff_t i = std::ssize(listeners) - 1; i >= 0; --i) {
        if (listeners[static_cast<size_t>(i)] == &listener) {
            listeners.erase(listeners.begin() + i);
            return;
        }
    }
}

bool EventManager::QueueEvent(std::unique_ptr<BaseEvent> baseEvent) {
    if (!baseEvent) {
        return false;
    }
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    ListenerList* listeners = FindListenersOrNull(bus, baseEvent->id);
    if (!listeners) {
        return false;
    }
    bus.m_eventQueues[bus.m_activeQueueIndex.load()].Push({baseEvent.get(), listeners, nullptr});
    baseEvent.release(); // the queue owns it now
    return true;
}

bool EventManager::QueuePooledEvent(uint32_t eventId, ConstructEvent construct, void* source) {
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    ListenerList* listeners = FindListenersOrNull(bus, eventId);
    if (!listeners) {
        return false;
    }
    void* storage = bus.m_eventSlots.Acquire();
    BaseEvent* event = nullptr;
    try {
        event = construct(storage, source);
    } catch (...) {
        bus.m_eventSlots.Release(storage);
        throw;
    }
    bus.m_eventQueues[bus.m_activeQueueIndex.load()].Push({event, listeners, storage});
    return true;
}

bool EventManager::ProcessEventNow(BaseEvent& baseEvent) {
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    ListenerList* listeners = FindListenersOrNull(bus, baseEvent.id);
    if (!listeners) {
        return false;
    }
    Deliver(bus, baseEvent, *listeners);
    return true;
}

void EventManager::Process(float maxTime) {
    BusState& bus = Bus();
    const float startTime = engine::Time::RealtimeSinceStartup();
    // Switch before taking the lock: from here on every QueueEvent, listeners' included, fills the
    // other queue, so what this pump raises waits for the next one.
    const int32_t pumped = bus.m_activeQueueIndex.fetch_xor(1);
    std::lock_guard lock(bus.m_lockObj);
    EventQueue& queue = bus.m_eventQueues[pumped];
    while (!queue.Empty()) {
        // Every queued event had a list when it was queued, and lists are never erased while
        // events wait. A failure thrown by a listener destroys this event and leaves the rest queued.
        const QueuedEvent queued = queue.PopFront();
        const DestroyAtScopeEnd destroy(bus.m_eventSlots, queued);
        Deliver(bus, *queued.m_event, *queued.m_listeners);
        // With nothing left the pump ends either way, so the clock (a costly read) is not asked.
        if (!queue.Empty() && engine::Time::RealtimeSinceStartup() - startTime > maxTime) {
            break;
        }
    }
}

void EventManager::ResetForTests() {
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    if (bus.m_deliveryDepth > 0) {
        engine::Debug::LogError("EventManager: ResetForTests called from inside a delivery; ignored");
        return;
    }
    bus.m_listenerMap.clear();
    bus.m_lastFoundListeners = nullptr;
    bus.m_eventQueues[0].Clear(bus.m_eventSlots);
    bus.m_eventQueues[1].Clear(bus.m_eventSlots);
    bus.m_activeQueueIndex.store(0);
    bus.m_hasForgottenEntries = false;
}

void EventManager::ForgetListener(IEventListener& listener) {
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    for (auto& [id, listeners] : bus.m_listenerMap) {
        if (bus.m_deliveryDepth == 0) {
            std::erase(listeners, &listener);
            continue;
        }
        for (IEventListener*& entry : listeners) {
            if (entry == &listener) {
                entry = nullptr;
                bus.m_hasForgottenEntries = true;
            }
        }
    }
}

} // namespace helpers
