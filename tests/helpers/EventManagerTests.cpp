// Event bus: delivery order, the double-buffered queue and its real-time budget, listeners that
// change the bus from inside OnEvent, failures thrown by listeners, and destroyed listeners.
#include "EngineFixture.h"

#include "helpers/EventManager.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using helpers::BaseEvent;
using helpers::EventManager;
using helpers::IEventListener;
using testing_support::EngineFixture;

namespace {

constexpr uint32_t kIdA = 0x1000000A;
constexpr uint32_t kIdB = 0x1000000B;
constexpr uint32_t kIdNeverHeard = 0x100000FF;

/// Counts its live copies, so that tests see the bus destroy each event it stored exactly once.
class TestEvent final : public BaseEvent {
public:
    explicit TestEvent(uint32_t eventId, int eventSeq = 0, std::string eventNote = {})
        : BaseEvent(eventId), seq(eventSeq), note(std::move(eventNote)) {
        ++s_alive;
    }
    TestEvent(const TestEvent& other) : BaseEvent(other), seq(other.seq), note(other.note) {
        if (s_failCopies) {
            throw std::runtime_error("event copy failed");
        }
        ++s_alive;
        ++s_copies;
    }
    TestEvent(TestEvent&& other) noexcept : BaseEvent(other), seq(other.seq), note(std::move(other.note)) {
        ++s_alive;
    }
    TestEvent& operator=(const TestEvent&) = default;
    ~TestEvent() override { --s_alive; }

    int seq;
    std::string note; ///< owns heap memory, as the events carrying names do

    static inline int s_alive = 0;
    static inline int s_copies = 0;
    static inline bool s_failCopies = false;
};

/// Larger than the bus keeps in its own storage.
class LargeEvent final : public BaseEvent {
public:
    explicit LargeEvent(int eventSeq) : BaseEvent(kIdB), seq(eventSeq) {
        payload.fill(static_cast<char>(eventSeq));
    }
    std::array<char, 3 * EventManager::kPooledEventBytes> payload{};
    int seq;
};

std::unique_ptr<TestEvent> MakeEvent(uint32_t eventId, int seq = 0) {
    return std::make_unique<TestEvent>(eventId, seq);
}

/// Everything every listener heard, as "label:seq", in delivery order.
std::vector<std::string> g_heard;

class Listener final : public IEventListener {
public:
    explicit Listener(std::string label) : m_label(std::move(label)) {}
    void OnEvent(BaseEvent& baseEvent) override {
        g_heard.push_back(m_label + ":" + std::to_string(static_cast<TestEvent&>(baseEvent).seq));
        if (onEvent) {
            onEvent(static_cast<TestEvent&>(baseEvent));
        }
    }
    std::function<void(TestEvent&)> onEvent;

private:
    std::string m_label;
};

/// A scene component listening to the bus, as the game's audio manager and HUD do.
class ListeningComponent final : public engine::Behaviour, public IEventListener {
    ENGINE_COMPONENT(ListeningComponent, engine::Behaviour)
public:
    void Awake() override { EventManager::AddListener(*this, kIdA); }
    void OnEvent(BaseEvent& baseEvent) override {
        g_heard.push_back("component:" + std::to_string(static_cast<TestEvent&>(baseEvent).seq));
    }
};

class EventManagerTest : public EngineFixture {
protected:
    void SetUp() override {
        engine::EngineConfig config;
        config.clock = &m_clock;
        CreateEngine(std::move(config));
        EventManager::ResetForTests();
        g_heard.clear();
        TestEvent::s_copies = 0;
        TestEvent::s_failCopies = false;
    }
    void TearDown() override {
        EventManager::ResetForTests();
        // Whatever the bus still held went with the reset; the test's own events left with its scope.
        EXPECT_EQ(TestEvent::s_alive, 0) << "an event was destroyed twice or never";
        TestEvent::s_alive = 0;
        EngineFixture::TearDown();
    }
    static std::vector<std::string> Heard() { return std::exchange(g_heard, {}); }
    /// One frame on the injected clock (the engine only steps its own clock).
    void Frame() {
        m_clock.Advance(1.0 / 60.0);
        Engine().RunFrame();
    }

    /// The real-time clock Process measures its budget with; listeners advance it.
    engine::SimulatedClock m_clock;
};

using Lines = std::vector<std::string>;

TEST_F(EventManagerTest, LaterRegistrationsHearFirstAndDuplicatesHearTwice) {
    Listener a("A"), b("B");
    EventManager::AddListener(a, kIdA);
    EventManager::AddListener(b, kIdA);
    EventManager::AddListener(a, kIdA);
    TestEvent e(kIdA, 1);
    EXPECT_TRUE(EventManager::ProcessEventNow(e));
    EXPECT_EQ(Heard(), (Lines{"A:1", "B:1", "A:1"}));

    // Of duplicates, the most recently added entry goes.
    EventManager::RemoveListener(a, kIdA);
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"B:1", "A:1"}));

    // Removing what is not there changes nothing, for a known id or an unknown one.
    Listener stranger("S");
    EventManager::RemoveListener(stranger, kIdA);
    EventManager::RemoveListener(stranger, kIdNeverHeard);
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"B:1", "A:1"}));
}

TEST_F(EventManagerTest, IdsThatNeverHadAListenerAreRejectedAndNeverDelivered) {
    EXPECT_FALSE(EventManager::QueueEvent(MakeEvent(kIdNeverHeard, 1)));
    TestEvent now(kIdNeverHeard, 2);
    EXPECT_FALSE(EventManager::ProcessEventNow(now));
    EXPECT_FALSE(EventManager::QueueEvent(nullptr));

    // A listener arriving later does not bring the rejected event back.
    Listener late("L");
    EventManager::AddListener(late, kIdNeverHeard);
    for (int pump = 0; pump < 3; ++pump) {
        EventManager::Process(1.f);
    }
    EXPECT_TRUE(Heard().empty());
}

TEST_F(EventManagerTest, AnIdKeepsItsEmptyListAfterItsLastListenerLeaves) {
    Listener a("A");
    EventManager::AddListener(a, kIdA);
    EventManager::RemoveListener(a, kIdA);
    EXPECT_TRUE(EventManager::QueueEvent(MakeEvent(kIdA, 1)));
    TestEvent now(kIdA, 2);
    EXPECT_TRUE(EventManager::ProcessEventNow(now));
    EventManager::Process(1.f); // the queued event is dropped here
    EventManager::AddListener(a, kIdA);
    EventManager::Process(1.f);
    EventManager::Process(1.f);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(EventManagerTest, EventsQueuedDuringAPumpWaitForTheNextPump) {
    Listener a("A");
    a.onEvent = [](TestEvent& e) {
        if (e.seq < 3) {
            EventManager::QueueEvent(MakeEvent(kIdA, e.seq + 1));
        }
    };
    EventManager::AddListener(a, kIdA);
    EventManager::QueueEvent(MakeEvent(kIdA, 1));
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"A:1"}));
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"A:2"}));
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"A:3"}));
    EventManager::Process(1.f);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(EventManagerTest, LeftoversOfAUsedUpBudgetAreOvertakenByLaterEvents) {
    Listener a("A");
    a.onEvent = [this](TestEvent& e) {
        if (e.seq == 1) {
            m_clock.Advance(0.01); // more than the frame budget of 1/180 s
        }
    };
    EventManager::AddListener(a, kIdA);
    for (int seq = 1; seq <= 3; ++seq) {
        EventManager::QueueEvent(MakeEvent(kIdA, seq));
    }
    const float budget = 1.f / 180.f;
    EventManager::Process(budget);
    EXPECT_EQ(Heard(), (Lines{"A:1"}));

    EventManager::QueueEvent(MakeEvent(kIdA, 4));
    EventManager::QueueEvent(MakeEvent(kIdA, 5));
    EventManager::Process(budget);
    EXPECT_EQ(Heard(), (Lines{"A:4", "A:5"}));

    // e6 lands behind the leftovers e2 and e3 in their queue.
    EventManager::QueueEvent(MakeEvent(kIdA, 6));
    EventManager::Process(budget);
    EXPECT_EQ(Heard(), (Lines{"A:2", "A:3", "A:6"}));
}

TEST_F(EventManagerTest, ZeroBudgetDeliversOneEventPerPumpOnlyWhileTheClockAdvances) {
    struct Case {
        double advancePerEvent;
        std::vector<size_t> deliveredPerPump;
    };
    const Case cases[] = {
        // The leftovers sit in the queue that is pumped every other time.
        {0.001, {1, 0, 1, 0, 1, 0}},
        // Without any passing time the budget is never exceeded (strictly greater).
        {0.0, {3, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EventManager::ResetForTests();
        Listener a("A");
        a.onEvent = [this, &c](TestEvent&) {
            m_clock.Advance(c.advancePerEvent);
        };
        EventManager::AddListener(a, kIdA);
        for (int seq = 1; seq <= 3; ++seq) {
            EventManager::QueueEvent(MakeEvent(kIdA, seq));
        }
        std::vector<size_t> delivered;
        for (size_t pump = 0; pump < c.deliveredPerPump.size(); ++pump) {
            EventManager::Process(0.f);
            delivered.push_back(Heard().size());
        }
        EXPECT_EQ(delivered, c.deliveredPerPump) << "advance per event " << c.advancePerEvent;
    }
}

TEST_F(EventManagerTest, QueuedEventsKeepTheirOrderAcrossManyPumps) {
    // Bursts of changing size make the queues wrap around and grow while holding events.
    Listener a("A");
    EventManager::AddListener(a, kIdA);
    int nextSeq = 0;
    std::vector<std::string> expected;
    for (int burst = 1; burst <= 60; ++burst) {
        const int size = (burst * 7) % 41;
        for (int i = 0; i < size; ++i) {
            expected.push_back("A:" + std::to_string(nextSeq));
            EventManager::QueueEvent(MakeEvent(kIdA, nextSeq++));
        }
        EventManager::Process(1.f);
    }
    EXPECT_EQ(Heard(), expected);
}

TEST_F(EventManagerTest, ProcessEventNowFromAListenerDeliversBeforeTheOuterDeliveryGoesOn) {
    Listener first("first"), caller("caller"), inner("inner");
    caller.onEvent = [](TestEvent& e) {
        TestEvent nested(kIdB, e.seq * 10);
        g_heard.push_back(EventManager::ProcessEventNow(nested) ? "returned" : "rejected");
    };
    EventManager::AddListener(first, kIdA);
    EventManager::AddListener(caller, kIdA);
    EventManager::AddListener(inner, kIdB);
    EventManager::QueueEvent(MakeEvent(kIdA, 1));
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"caller:1", "inner:10", "returned", "first:1"}));
}

TEST_F(EventManagerTest, ListenersChangedDuringADeliveryTakeEffectAsTheWalkReachesThem) {
    Listener l0("L0"), l1("L1"), l2("L2"), added("added");
    EventManager::AddListener(l0, kIdA);
    EventManager::AddListener(l1, kIdA);
    EventManager::AddListener(l2, kIdA);

    // L2 (heard first) removes itself and adds another: L1 and L0 still hear, the new one waits.
    l2.onEvent = [&](TestEvent&) {
        EventManager::RemoveListener(l2, kIdA);
        EventManager::AddListener(added, kIdA);
    };
    TestEvent e(kIdA, 1);
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"L2:1", "L1:1", "L0:1"}));
    e.seq = 2;
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"added:2", "L1:2", "L0:2"}));

    // "added" (now at index 2) removes itself and L1: the list shrinks below the next index, which
    // is skipped, and L0 still hears.
    added.onEvent = [&](TestEvent&) {
        EventManager::RemoveListener(added, kIdA);
        EventManager::RemoveListener(l1, kIdA);
    };
    e.seq = 3;
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"added:3", "L0:3"}));
}

TEST_F(EventManagerTest, AFailureThrownByAListenerPropagatesAndLeavesTheRestQueued) {
    Listener a("A");
    a.onEvent = [](TestEvent& e) {
        if (e.seq == 1) {
            throw std::runtime_error("listener failed");
        }
    };
    EventManager::AddListener(a, kIdA);
    for (int seq = 1; seq <= 3; ++seq) {
        EventManager::QueueEvent(MakeEvent(kIdA, seq));
    }
    EXPECT_THROW(EventManager::Process(1.f), std::runtime_error);
    EXPECT_EQ(Heard(), (Lines{"A:1"}));

    // The lock was released: another thread gets through at once.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread other([&done] {
        EventManager::QueueEvent(MakeEvent(kIdA, 4));
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        other.join();
    } else {
        other.detach(); // blocked on a lock that is never released
        FAIL() << "the bus kept its lock after a listener threw";
    }

    // e4 went to the other queue, pumped next; e2 and e3 wait in theirs and are not lost.
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"A:4"}));
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"A:2", "A:3"}));

    TestEvent now(kIdA, 1);
    EXPECT_THROW(EventManager::ProcessEventNow(now), std::runtime_error);
}

TEST_F(EventManagerTest, DestroyedListenersAreNeverCalledAgain) {
    Listener survivor("survivor");
    EventManager::AddListener(survivor, kIdA);
    {
        Listener shortLived("gone");
        EventManager::AddListener(shortLived, kIdA);
        EventManager::AddListener(shortLived, kIdB);
    }
    TestEvent e(kIdA, 1);
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"survivor:1"}));
    EXPECT_TRUE(EventManager::QueueEvent(MakeEvent(kIdB, 2))); // the id keeps its (empty) list

    // Destroyed during a delivery, before the walk reaches it: skipped; the list is tidied after.
    auto victim = std::make_unique<Listener>("victim");
    Listener killer("killer");
    EventManager::AddListener(*victim, kIdA);
    EventManager::AddListener(killer, kIdA);
    killer.onEvent = [&victim](TestEvent&) {
        victim.reset();
    };
    e.seq = 3;
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"killer:3", "survivor:3"}));
    killer.onEvent = nullptr;
    e.seq = 4;
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"killer:4", "survivor:4"}));
}

TEST_F(EventManagerTest, AComponentListenerHearsUntilItsObjectIsDestroyed) {
    engine::GameObject* go = engine::GameObject::Create("listener");
    go->AddComponent<ListeningComponent>();
    EventManager::QueueEvent(MakeEvent(kIdA, 1));
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"component:1"}));

    // Destroy takes effect at the end of the frame; until then the component still hears.
    engine::Destroy(go);
    TestEvent e(kIdA, 2);
    EventManager::ProcessEventNow(e);
    EXPECT_EQ(Heard(), (Lines{"component:2"}));
    Frame();
    EventManager::QueueEvent(MakeEvent(kIdA, 3));
    EventManager::Process(1.f);
    EXPECT_TRUE(Heard().empty());
}

/// Queues one event the way its sequence number picks: moved in, copied from an lvalue (which keeps
/// its contents), or handed over on the heap.
void QueueEachWay(int seq) {
    std::string note = "note " + std::to_string(seq);
    switch (seq % 3) {
    case 0:
        EXPECT_TRUE(EventManager::QueueEvent(TestEvent(kIdA, seq, std::move(note))));
        break;
    case 1: {
        const TestEvent kept(kIdA, seq, std::move(note));
        EXPECT_TRUE(EventManager::QueueEvent(kept));
        EXPECT_EQ(kept.note, "note " + std::to_string(seq)) << "an lvalue is copied, not moved from";
        break;
    }
    default:
        EXPECT_TRUE(EventManager::QueueEvent(std::make_unique<TestEvent>(kIdA, seq, std::move(note))));
    }
}

TEST_F(EventManagerTest, EventsQueuedByValueOrOwnedAreHeardInOrderOnceEach) {
    Listener a("A");
    EventManager::AddListener(a, kIdA);
    double advancePerTenth = 0.0;
    a.onEvent = [this, &advancePerTenth](TestEvent& e) {
        EXPECT_EQ(e.note, "note " + std::to_string(e.seq)) << "the event arrived damaged";
        if (e.seq % 10 == 0) {
            m_clock.Advance(advancePerTenth);
        }
    };
    // Bursts of changing size, queued each way in turn, grow the bus's storage while it holds events.
    int nextSeq = 0;
    Lines queued;
    for (int burst = 1; burst <= 24; ++burst) {
        for (int i = 0; i < (burst * 5) % 37; ++i) {
            queued.push_back("A:" + std::to_string(nextSeq));
            QueueEachWay(nextSeq++);
        }
        EventManager::Process(1.f);
    }
    EXPECT_EQ(Heard(), queued);
    EXPECT_EQ(TestEvent::s_alive, 0);

    // A budget used up at every tenth event leaves leftovers that wait two pumps while later bursts
    // take more storage: each event is still heard exactly once.
    advancePerTenth = 0.01;
    queued.clear();
    Lines heard;
    for (int burst = 1; burst <= 24; ++burst) {
        for (int i = 0; i < (burst * 5) % 37; ++i) {
            queued.push_back("A:" + std::to_string(nextSeq));
            QueueEachWay(nextSeq++);
        }
        EventManager::Process(1.f / 180.f);
        for (std::string& line : Heard()) {
            heard.push_back(std::move(line));
        }
    }
    advancePerTenth = 0.0;
    EventManager::Process(1.f);
    EventManager::Process(1.f);
    for (std::string& line : Heard()) {
        heard.push_back(std::move(line));
    }
    EXPECT_NE(heard, queued) << "the budget never left anything over";
    std::sort(queued.begin(), queued.end());
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, queued);
    EXPECT_EQ(TestEvent::s_alive, 0);

    // Queued and never pumped: the reset destroys them.
    EventManager::QueueEvent(TestEvent(kIdA, 1));
    EventManager::QueueEvent(std::make_unique<TestEvent>(kIdA, 2));
    EventManager::ResetForTests();
    EXPECT_EQ(TestEvent::s_alive, 0);
}

TEST_F(EventManagerTest, QueueingByValueCopiesOnlyWhatItKeeps) {
    Listener a("A");
    EventManager::AddListener(a, kIdA);
    const TestEvent unheard(kIdNeverHeard, 1);
    EXPECT_FALSE(EventManager::QueueEvent(unheard));
    EXPECT_EQ(TestEvent::s_copies, 0);
    EXPECT_EQ(TestEvent::s_alive, 1);

    // A copy that fails queues nothing and leaves the bus working.
    const TestEvent source(kIdA, 2);
    TestEvent::s_failCopies = true;
    EXPECT_THROW(EventManager::QueueEvent(source), std::runtime_error);
    TestEvent::s_failCopies = false;
    EXPECT_EQ(TestEvent::s_alive, 2);
    EXPECT_TRUE(EventManager::QueueEvent(TestEvent(kIdA, 3)));
    EventManager::Process(1.f);
    EXPECT_EQ(Heard(), (Lines{"A:3"}));
}

TEST_F(EventManagerTest, AListenerFailureDestroysTheEventItWasHearingHoweverItWasQueued) {
    // Events 3, 4 and 5 are queued moved in, copied and on the heap; each case fails on another one.
    for (int failing = 3; failing <= 5; ++failing) {
        SCOPED_TRACE("failing on event " + std::to_string(failing));
        EventManager::ResetForTests();
        Listener a("A");
        a.onEvent = [failing](TestEvent& e) {
            if (e.seq == failing) {
                throw std::runtime_error("listener failed");
            }
        };
        EventManager::AddListener(a, kIdA);
        for (int seq = 3; seq <= 5; ++seq) {
            QueueEachWay(seq);
        }
        Lines heard;
        for (int pump = 0; pump < 4; ++pump) {
            try {
                EventManager::Process(1.f);
            } catch (const std::runtime_error&) {
                EXPECT_EQ(TestEvent::s_alive, 5 - failing) << "the failing event outlived its delivery";
            }
        }
        EXPECT_EQ(Heard(), (Lines{"A:3", "A:4", "A:5"}));
        EXPECT_EQ(TestEvent::s_alive, 0);
    }
}

TEST_F(EventManagerTest, EventsTooLargeForTheBusStorageAreQueuedWhole) {
    struct LargeListener final : IEventListener {
        void OnEvent(BaseEvent& baseEvent) override {
            const auto& e = static_cast<LargeEvent&>(baseEvent);
            intact.push_back(std::all_of(e.payload.begin(), e.payload.end(),
                                         [&e](char c) { return c == static_cast<char>(e.seq); }));
            seqs.push_back(e.seq);
        }
        std::vector<int> seqs;
        std::vector<bool> intact;
    } listener;
    EXPECT_FALSE(EventManager::QueueEvent(LargeEvent(1)));
    EventManager::AddListener(listener, kIdB);
    for (int seq = 2; seq <= 40; ++seq) {
        EXPECT_TRUE(EventManager::QueueEvent(LargeEvent(seq)));
    }
    EventManager::Process(1.f);
    ASSERT_EQ(listener.seqs.size(), 39u);
    for (size_t i = 0; i < listener.seqs.size(); ++i) {
        EXPECT_EQ(listener.seqs[i], static_cast<int>(i) + 2);
        EXPECT_TRUE(listener.intact[i]) << "event " << listener.seqs[i];
    }
}

} // namespace
