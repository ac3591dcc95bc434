// IEventListener: what the event bus calls. A listener hears every event whose id it registered
// for (EventManager::AddListener). A listener that is destroyed is forgotten by the bus at once,
// so the bus never calls an object that no longer exists.
#pragma once

namespace helpers {

class BaseEvent;

class IEventListener {
public:
    /// Main thread only. The event lives until OnEvent returns; do not keep a reference to it.
    virtual void OnEvent(BaseEvent& baseEvent) = 0;

protected:
    IEventListener() = default;
    IEventListener(const IEventListener&) = default;
    IEventListener& operator=(const IEventListener&) = default;
    /// Takes the listener out of every list of the bus (a copy was never registered by copying).
    virtual ~IEventListener();
};

} // namespace helpers
