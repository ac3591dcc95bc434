// Event bus: events delivered per second through QueueEvent + Process and through ProcessEventNow,
// with 1 and 8 listeners, beside Boost.Signals2 emitting to as many slots; and heap allocations per
// event. Every path raises a fresh event per delivery and reaches its listeners through
// IEventListener::OnEvent, so each does the same work for the same listeners.
#include "helpers/EventManager.h"

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/signals2.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kBenchEventId = 0x0BE4C001;
/// Events queued before each pump: a busy frame's worth.
constexpr int kBurst = 64;

class BenchEvent final : public helpers::BaseEvent {
public:
    static constexpr uint32_t ID = kBenchEventId;
    BenchEvent() : BaseEvent(ID) {}
    int payload = 1;
};

class CountingListener final : public helpers::IEventListener {
public:
    void OnEvent(helpers::BaseEvent& baseEvent) override {
        m_sum += static_cast<BenchEvent&>(baseEvent).payload;
    }
    int64_t m_sum = 0;
};

/// A running engine on the real clock, so that Process reads real time after every delivery as in
/// the game; and the bus reset around each benchmark.
struct BusFixture {
    explicit BusFixture(int listenerCount) : listeners(static_cast<size_t>(listenerCount)) {
        engine::Debug::SetConsoleEnabled(false);
        engine::EngineConfig config;
        config.clock = &clock;
        host = std::make_unique<engine::Engine>(std::move(config));
        helpers::EventManager::ResetForTests();
        for (CountingListener& l : listeners) {
            helpers::EventManager::AddListener(l, kBenchEventId);
        }
    }
    ~BusFixture() { helpers::EventManager::ResetForTests(); }

    engine::RealClock clock;
    std::unique_ptr<engine::Engine> host;
    std::vector<CountingListener> listeners;
};

void ReportAllocations(benchmark::State& state, uint64_t allocations, int64_t events) {
    state.counters["allocs_per_event"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(events, 1));
}

/// Queues a burst by value (into the bus's reused storage), as producers raise events.
void QueueBurstByValue() {
    for (int i = 0; i < kBurst; ++i) {
        helpers::EventManager::QueueEvent(BenchEvent());
    }
}

/// Queues a burst of events the producer allocated itself and hands over.
void QueueBurstOwned() {
    for (int i = 0; i < kBurst; ++i) {
        helpers::EventManager::QueueEvent(std::make_unique<BenchEvent>());
    }
}

void QueueAndProcess(benchmark::State& state, void (*queueBurst)()) {
    BusFixture bus(static_cast<int>(state.range(0)));
    for (int warm = 0; warm < 4; ++warm) { // let the queues and the event storage reach their size
        queueBurst();
        helpers::EventManager::Process(1.f);
    }
    const uint64_t before = app::AllocationCount();
    int64_t events = 0;
    for (auto _ : state) {
        queueBurst();
        helpers::EventManager::Process(1.f);
        events += kBurst;
    }
    benchmark::DoNotOptimize(bus.listeners.front().m_sum);
    state.SetItemsProcessed(events);
    ReportAllocations(state, app::AllocationCount() - before, events);
}

void BM_QueueAndProcess(benchmark::State& state) {
    QueueAndProcess(state, QueueBurstByValue);
}
BENCHMARK(BM_QueueAndProcess)->Arg(1)->Arg(8);

/// The same with a heap event per raise (std::make_unique): one allocation per event.
void BM_QueueOwnedAndProcess(benchmark::State& state) {
    QueueAndProcess(state, QueueBurstOwned);
}
BENCHMARK(BM_QueueOwnedAndProcess)->Arg(1)->Arg(8);

/// The pump alone: events are queued outside the timed region, so this is Process's own cost.
void BM_ProcessOnly(benchmark::State& state) {
    BusFixture bus(static_cast<int>(state.range(0)));
    uint64_t allocations = 0;
    int64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QueueBurstByValue();
        const uint64_t before = app::AllocationCount();
        state.ResumeTiming();
        helpers::EventManager::Process(1.f);
        allocations += app::AllocationCount() - before;
        events += kBurst;
    }
    benchmark::DoNotOptimize(bus.listeners.front().m_sum);
    state.SetItemsProcessed(events);
    ReportAllocations(state, allocations, events);
}
BENCHMARK(BM_ProcessOnly)->Arg(1)->Arg(8);

void BM_ProcessEventNow(benchmark::State& state) {
    BusFixture bus(static_cast<int>(state.range(0)));
    const uint64_t before = app::AllocationCount();
    int64_t events = 0;
    for (auto _ : state) {
        BenchEvent event;
        helpers::EventManager::ProcessEventNow(event);
        ++events;
    }
    benchmark::DoNotOptimize(bus.listeners.front().m_sum);
    state.SetItemsProcessed(events);
    ReportAllocations(state, app::AllocationCount() - before, events);
}
BENCHMARK(BM_ProcessEventNow)->Arg(1)->Arg(8);

void BM_Signals2Emit(benchmark::State& state) {
    boost::signals2::signal<void(helpers::BaseEvent&)> signal;
    std::vector<CountingListener> slots(static_cast<size_t>(state.range(0)));
    for (CountingListener& l : slots) {
        // Through the interface, as the bus calls its listeners.
        helpers::IEventListener* listener = &l;
        signal.connect([listener](helpers::BaseEvent& e) { listener->OnEvent(e); });
    }
    const uint64_t before = app::AllocationCount();
    int64_t events = 0;
    for (auto _ : state) {
        BenchEvent event;
        signal(event);
        ++events;
    }
    benchmark::DoNotOptimize(slots.front().m_sum);
    state.SetItemsProcessed(events);
    ReportAllocations(state, app::AllocationCount() - before, events);
}
BENCHMARK(BM_Signals2Emit)->Arg(1)->Arg(8);

/// Boost.Signals2 doing the bus's whole job: a burst queued by value into a reused buffer, then
/// emitted oldest first with the same real-time budget test after each emission as Process makes.
void BM_Signals2QueueAndEmit(benchmark::State& state) {
    BusFixture bus(0); // the engine's real clock, as Process reads it
    boost::signals2::signal<void(helpers::BaseEvent&)> signal;
    std::vector<CountingListener> slots(static_cast<size_t>(state.range(0)));
    for (CountingListener& l : slots) {
        helpers::IEventListener* listener = &l;
        signal.connect([listener](helpers::BaseEvent& e) { listener->OnEvent(e); });
    }
    std::vector<BenchEvent> queue;
    queue.reserve(kBurst);
    const uint64_t before = app::AllocationCount();
    int64_t events = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            queue.emplace_back();
        }
        const float startTime = engine::Time::RealtimeSinceStartup();
        for (size_t i = 0; i < queue.size(); ++i) {
            signal(queue[i]);
            if (i + 1 < queue.size() && engine::Time::RealtimeSinceStartup() - startTime > 1.f) {
                break;
            }
        }
        queue.clear();
        events += kBurst;
    }
    benchmark::DoNotOptimize(slots.front().m_sum);
    state.SetItemsProcessed(events);
    ReportAllocations(state, app::AllocationCount() - before, events);
}
BENCHMARK(BM_Signals2QueueAndEmit)->Arg(1)->Arg(8);

} // namespace

BENCHMARK_MAIN();
