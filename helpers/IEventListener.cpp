// IEventListener: a destroyed listener leaves the bus's lists, so no delivery reaches freed memory.
#include "helpers/IEventListener.h"

#include "helpers/EventManager.h"

namespace helpers {

IEventListener::~IEventListener() {
    EventManager::ForgetListener(*this);
}

} // namespace helpers
