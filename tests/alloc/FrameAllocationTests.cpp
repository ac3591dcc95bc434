// The frame loop allocates nothing in steady state: every per-frame path reuses its buffers.
#include "AllocationCounter.h"
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "helpers/EventManager.h"

#include <algorithm>
#include <new>

using namespace engine;
using app::AllocationCount;
using testing_support::EngineFixture;

namespace {

class Spinner : public Behaviour {
    ENGINE_COMPONENT(Spinner, Behaviour)
public:
    void FixedUpdate() override { GetTransform().Rotate({0, 1, 0}); }
    void Update() override { GetTransform().Translate({0, 0, 0.01f}); }
    void LateUpdate() override { ++frames; }
    int frames = 0;
};

class FrameAllocationTest : public EngineFixture {};

TEST_F(FrameAllocationTest, SteadyFramesAllocateNothing) {
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("spinner");
        go->AddComponent<Spinner>();
        GameObject::Create("child", &go->GetTransform());
    }
    Frames(60); // start-up: Start, list growth
    const uint64_t before = AllocationCount();
    Frames(120);
    EXPECT_EQ(AllocationCount() - before, 0u);
}

std::vector<int>* g_escaped = nullptr; // an allocation the compiler cannot elide

TEST_F(FrameAllocationTest, TheCounterSeesAllocations) {
    const uint64_t before = AllocationCount();
    g_escaped = new std::vector<int>(16);
    EXPECT_GE(AllocationCount() - before, 2u);
    delete g_escaped;
    // The nothrow form (std::stable_sort takes its buffer with it) is counted and freed by the same
    // allocator; under the address sanitizer a mismatch would stop the test.
    const uint64_t beforeNothrow = AllocationCount();
    int* buffer = new (std::nothrow) int[64];
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(AllocationCount() - beforeNothrow, 1u);
    delete[] buffer;
    std::vector<int> values{5, 3, 9, 1, 7};
    std::stable_sort(values.begin(), values.end());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

struct PingEvent final : helpers::BaseEvent {
    static constexpr uint32_t ID = 0x1234ABCD;
    PingEvent() : BaseEvent(ID) {}
};

struct PingListener final : helpers::IEventListener {
    void OnEvent(helpers::BaseEvent&) override { ++heard; }
    int heard = 0;
};

TEST_F(FrameAllocationTest, ThePumpAllocatesNothingBeyondTheEventsThemselves) {
    helpers::EventManager::ResetForTests();
    PingListener listener;
    helpers::EventManager::AddListener(listener, PingEvent::ID);
    auto pump = [](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            for (int e = 0; e < 8; ++e) {
                helpers::EventManager::QueueEvent(std::make_unique<PingEvent>());
            }
            helpers::EventManager::Process(1.f);
        }
    };
    pump(10); // the queues grow to their working size
    const uint64_t before = AllocationCount();
    pump(100);
    EXPECT_EQ(AllocationCount() - before, 800u); // one per event: its make_unique
    EXPECT_EQ(listener.heard, 880);
    helpers::EventManager::ResetForTests();
}

TEST_F(FrameAllocationTest, EventsQueuedByValueAllocateNothingOnceTheBusHasHeldAsMany) {
    helpers::EventManager::ResetForTests();
    PingListener listener;
    helpers::EventManager::AddListener(listener, PingEvent::ID);
    auto pump = [](int rounds, int burst) {
        for (int i = 0; i < rounds; ++i) {
            for (int e = 0; e < burst; ++e) {
                helpers::EventManager::QueueEvent(PingEvent());
            }
            helpers::EventManager::Process(1.f);
        }
    };
    pump(2, 64); // the queues and the event storage grow to a burst of 64
    const uint64_t before = AllocationCount();
    pump(100, 64);
    pump(100, 8);
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_EQ(listener.heard, 64 * 102 + 8 * 100);
    helpers::EventManager::ResetForTests();
}

} // namespace
