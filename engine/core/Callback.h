// Static multicast callbacks (OnDeath, OnLevelCompleted, OnWinContinue...). A raise calls the
// subscribers present when it starts, in subscription order; subscribing or unsubscribing during
// a raise takes effect from the next one. Raising allocates nothing once the lists have grown.
#pragma once

#include <cstring>
#include <vector>

namespace engine {

template <class... Args> class Callback {
public:
    template <class C> void Subscribe(C* owner, void (C::*method)(Args...)) {
        m_entries.push_back(MakeEntry(owner, method));
    }
    void Subscribe(void (*function)(Args...)) { m_entries.push_back(MakeEntry(function)); }

    /// Removes the most recent matching subscription; a missing one is ignored.
    template <class C> void Unsubscribe(C* owner, void (C::*method)(Args...)) {
        Remove(MakeEntry(owner, method));
    }
    void Unsubscribe(void (*function)(Args...)) { Remove(MakeEntry(function)); }

    void Invoke(Args... args) {
        const size_t base = m_snapshots.size();
        const size_t count = m_entries.size();
        m_snapshots.insert(m_snapshots.end(), m_entries.begin(), m_entries.end());
        for (size_t i = 0; i < count; ++i) {
            // Copy out: a nested raise may grow (and move) the snapshot stack.
            const Entry entry = m_snapshots[base + i];
            entry.thunk(entry, args...);
        }
        m_snapshots.resize(base);
    }

    size_t Count() const { return m_entries.size(); }
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        void* owner = nullptr;
        void (*thunk)(const Entry&, Args...) = nullptr;
        alignas(void*) unsigned char target[16] = {};

        bool operator==(const Entry& o) const {
            return owner == o.owner && thunk == o.thunk && std::memcmp(target, o.target, sizeof target) == 0;
        }
    };

    template <class C> static Entry MakeEntry(C* owner, void (C::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(Entry::target), "member function pointer too large");
        Entry e;
        e.owner = owner;
        std::memcpy(e.target, &method, sizeof method);
        e.thunk = [](const Entry& self, Args... args) {
            void (C::*m)(Args...);
            std::memcpy(&m, self.target, sizeof m);
            (static_cast<C*>(self.owner)->*m)(args...);
        };
        return e;
    }

    static Entry MakeEntry(void (*function)(Args...)) {
        Entry e;
        std::memcpy(e.target, &function, sizeof function);
        e.thunk = [](const Entry& self, Args... args) {
            void (*f)(Args...);
            std::memcpy(&f, self.target, sizeof f);
            f(args...);
        };
        return e;
    }

    void Remove(const Entry& match) {
        for (size_t i = m_entries.size(); i-- > 0;) {
            if (m_entries[i] == match) {
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    std::vector<Entry> m_entries;
    std::vector<Entry> m_snapshots;
};

} // namespace engine
