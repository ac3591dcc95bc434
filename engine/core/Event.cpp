/*
 * Keeps code listeners under ids, checks content bindings against reflected methods, and fires
 * both. ValidateCall and Invoke resolve a binding by the same steps: the target object, then
 * SetActive for a scene object, or a method looked up through the TypeInfo of a component.
 * ValidateCall reports a mismatch as text while Invoke passes over it silently, so a change to the
 * matching rules belongs in both.
 */
#include "engine/core/Event.h"

#include "engine/core/GameObject.h"

namespace engine {

Event::ListenerId Event::AddListener(std::function<void()> listener) {
    const ListenerId id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

// Ids come from a counter, so the search ends at the first match; an unknown id changes nothing,
// and the remaining listeners keep their order.
void Event::RemoveListener(ListenerId id) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->id == id) {
            m_listeners.erase(it);
            return;
        }
    }
}

void Event::RemoveAllListeners() {
    m_listeners.clear();
}

// An empty string means the binding is valid.
std::string Event::ValidateCall(const PersistentCall& call) {
    Object* target = call.target.GetObject();
    if (!target) {
        return "the binding of '" + call.method + "' has no target";
    }
    if (dynamic_cast<GameObject*>(target)) {
        if (call.method == "SetActive") {
            return call.argument.kind == ArgKind::Bool ? "" : "SetActive needs a bool argument";
        }
        return "a scene object has no operation '" + call.method + "' (only SetActive)";
    }
    auto* component = dynamic_cast<Component*>(target);
    if (!component) {
        return "the target of '" + call.method + "' is neither a scene object nor a component";
    }
    const TypeInfo* owner = nullptr;
    const MethodInfo* method = component->GetType().FindMethod(call.method, &owner);
    if (!method) {
        return component->GetType().name + " has no bindable operation '" + call.method + "'";
    }
    if (method->arg != call.argument.kind) {
        return component->GetType().name + "." + call.method + " takes a different argument";
    }
    return "";
}

void Event::Invoke() {
    // A binding or listener may change this event's lists; walk by index over the counts at the start.
    const size_t persistentCount = m_persistentCalls.size();
    for (size_t i = 0; i < persistentCount && i < m_persistentCalls.size(); ++i) {
        // A copy, because the call may grow or clear the list and a reference into it would then
        // dangle.
        const PersistentCall call = m_persistentCalls[i];
        Object* target = call.target.GetObject();
        if (!target) {
            continue;
        }
        if (auto* go = dynamic_cast<GameObject*>(target)) {
            if (call.method == "SetActive") {
                go->SetActive(call.argument.boolValue);
            }
            continue;
        }
        auto* component = dynamic_cast<Component*>(target);
        const TypeInfo* owner = nullptr;
        const MethodInfo* method = component ? component->GetType().FindMethod(call.method, &owner) : nullptr;
        if (method && method->arg == call.argument.kind) {
            // The pointer given to invoke is made by owner, the type FindMethod reported, not by
            // the component's own type.
            method->invoke(owner->fromComponent(component), call.argument);
        }
    }
    // Counted only after the bindings have run, so a listener added by a binding is still called
    // in this pass.
    const size_t listenerCount = m_listeners.size();
    for (size_t i = 0; i < listenerCount && i < m_listeners.size(); ++i) {
        // The copy keeps the function alive even when it removes its own listener while running.
        const std::function<void()> fn = m_listeners[i].fn;
        fn();
    }
}

} // namespace engine
