// A designer-bound notification (a button's click, a press on the HUD background): content binds
// it to operations of objects in the same template by name, and code can add listeners too.
// Invoke calls the content bindings first, then the code listeners, each in the order added.
#pragma once

#include "engine/core/Reflection.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Event {
public:
    /// One content binding: an operation registered with TypeBuilder::Method, or SetActive(bool)
    /// on a scene object.
    struct PersistentCall {
        Ref<Object> target;
        std::string method;
        EventArgument argument;
    };
    using ListenerId = uint32_t;

    ListenerId AddListener(std::function<void()> listener);
    void RemoveListener(ListenerId id);
    /// Removes the code listeners; content bindings stay.
    void RemoveAllListeners();
    void Invoke();

    std::vector<PersistentCall>& PersistentCalls() { return m_persistentCalls; }
    const std::vector<PersistentCall>& PersistentCalls() const { return m_persistentCalls; }
    size_t ListenerCount() const { return m_listeners.size(); }

    /// Checks that a binding names an operation that exists on its target; the error text if not.
    static std::string ValidateCall(const PersistentCall& call);

private:
    struct Listener {
        ListenerId id;
        std::function<void()> fn;
    };
    std::vector<PersistentCall> m_persistentCalls;
    std::vector<Listener> m_listeners;
    ListenerId m_nextId = 1;
};

} // namespace engine
