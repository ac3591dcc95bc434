// Sequence building: entries are placed on the timeline as they are added.
#include "engine/tween/Sequence.h"

#include "engine/tween/TweenSystem.h"

namespace engine {

// Only the slot and serial of the two handles are passed on; the timeline itself lives in the
// TweenSystem. When no such system is running the call does nothing, and it still returns this
// sequence so that chaining works. The other building methods behave the same way.
Sequence& Sequence::Append(Tween tween) {
    if (TweenSystem* system = Engine::RunningSystem<TweenSystem>()) {
        system->AddToSequence(m_slot, m_serial, TweenSystem::Placement::Append, 0.f, tween.m_slot,
                              tween.m_serial, nullptr, "Append");
    }
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (TweenSystem* system = Engine::RunningSystem<TweenSystem>()) {
        // The time argument is a plain 0 here, as in Append; only the Insert placements pass a
        // time of their own.
        system->AddToSequence(m_slot, m_serial, TweenSystem::Placement::Join, 0.f, tween.m_slot,
                              tween.m_serial, nullptr, "Join");
    }
    return *this;
}

Sequence& Sequence::Insert(float atTime, Tween tween) {
    if (TweenSystem* system = Engine::RunningSystem<TweenSystem>()) {
        system->AddToSequence(m_slot, m_serial, TweenSystem::Placement::Insert, atTime, tween.m_slot,
                              tween.m_serial, nullptr, "Insert");
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenSystem* system = Engine::RunningSystem<TweenSystem>()) {
        // An interval has neither a tween nor a callback, so it goes through its own call.
        system->AddInterval(m_slot, m_serial, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (TweenSystem* system = Engine::RunningSystem<TweenSystem>()) {
        // kNoSlot with serial 0 stands in for the tween, and the callback pointer is given
        // instead. It points at this method's own parameter, so it is valid only until the call
        // returns.
        system->AddToSequence(m_slot, m_serial, TweenSystem::Placement::Append, 0.f, TweenSystem::kNoSlot, 0,
                              &callback, "AppendCallback");
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
    if (TweenSystem* system = Engine::RunningSystem<TweenSystem>()) {
        system->AddToSequence(m_slot, m_serial, TweenSystem::Placement::Insert, atTime, TweenSystem::kNoSlot,
                              0, &callback, "InsertCallback");
    }
    return *this;
}

} // namespace engine
