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

/// FIFO ring of owned events. It grows by doubling and never shrinks, so once it has reached the
/// largest burst, queuing and pumping allocate nothing.
class EventQueue {
public:
    bool Empty() const { return m_count == 0; }

    void Push(std::unique_ptr<BaseEvent> event) {
        if (m_count == m_slots.size()) {
            Grow();
        }
        m_slots[(m_head + m_count) & (m_slots.size() - 1)] = std::move(event);
        ++m_count;
    }

    std::unique_ptr<BaseEvent> PopFront() {
        std::unique_ptr<BaseEvent> event = std::move(m_slots[m_head]);
        m_head = (m_head + 1) & (m_slots.size() - 1);
        --m_count;
        return event;
    }

    void Clear() {
        while (!Empty()) {
            PopFront();
        }
        m_head = 0;
    }

private:
    void Grow() {
        // Capacity stays a power of two so that wrapping is a mask.
        std::vector<std::unique_ptr<BaseEvent>> bigger(std::max<size_t>(16, m_slots.size() * 2));
        for (size_t i = 0; i < m_count; ++i) {
            bigger[i] = std::move(m_slots[(m_head + i) & (m_slots.size() - 1)]);
        }
        m_slots.swap(bigger);
        m_head = 0;
    }

    std::vector<std::unique_ptr<BaseEvent>> m_slots;
    size_t m_head = 0;
    size_t m_count = 0;
};

using ListenerList = std::vector<IEventListener*>;

struct BusState {
    std::recursive_mutex m_lockObj;
    /// Node-based: a list keeps its address while ids are added, and lists are never erased.
    std::unordered_map<uint32_t, ListenerList> m_listenerMap;
    EventQueue m_eventQueues[2];
    /// Switched by Process before it takes the lock, hence atomic.
    std::atomic<int32_t> m_activeQueueIndex{0};
    /// Deliveries running now (listeners can deliver from inside a delivery).
    int m_deliveryDepth = 0;
    /// Some lists hold null entries left by listeners destroyed during a delivery.
    bool m_hasForgottenEntries = false;
};

/// Created on first use and never destroyed, so listeners that die during static destruction can
/// still leave their lists.
BusState& Bus() {
    static BusState* const s_bus = new BusState();
    return *s_bus;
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
    if (!bus.m_listenerMap.contains(baseEvent->id)) {
        return false;
    }
    bus.m_eventQueues[bus.m_activeQueueIndex.load()].Push(std::move(baseEvent));
    return true;
}

bool EventManager::ProcessEventNow(BaseEvent& baseEvent) {
    BusState& bus = Bus();
    std::lock_guard lock(bus.m_lockObj);
    const auto found = bus.m_listenerMap.find(baseEvent.id);
    if (found == bus.m_listenerMap.end()) {
        return false;
    }
    Deliver(bus, baseEvent, found->second);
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
        // Owned here until delivered; a failure thrown by a listener frees it and leaves the rest queued.
        const std::unique_ptr<BaseEvent> event = queue.PopFront();
        const auto found = bus.m_listenerMap.find(event->id);
        if (found == bus.m_listenerMap.end()) {
            continue;
        }
        Deliver(bus, *event, found->second);
        if (engine::Time::RealtimeSinceStartup() - startTime > maxTime) {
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
    bus.m_eventQueues[0].Clear();
    bus.m_eventQueues[1].Clear();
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
