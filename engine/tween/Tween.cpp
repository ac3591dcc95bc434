// Tween handle operations: each resolves the handle in the running TweenSystem and does nothing
// when the tween is gone.
#include "engine/tween/Tween.h"

#include "TweenData.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace engine {

// Looks up the tween by slot and serial on each call instead of keeping a pointer, so a stale
// handle gets null rather than old memory. The setters write a field that the system reads on
// later steps, and return the handle for chaining. Pausing, playing, restarting and completing act
// only on a tween without a parent, because a nested one is driven by its sequence's timeline.
// Restart, Complete and Kill need the system itself, and pass it the slot once the serial has
// matched.
bool Tween::IsActive() const {
    return TweenSystem::ResolveCurrent(m_slot, m_serial) != nullptr;
}

bool Tween::IsPlaying() const {
    const TweenSystem* system = Engine::RunningSystem<TweenSystem>();
    const TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    if (!d || d->complete) {
        return false;
    }
    // A nested tween plays while every sequence above it plays.
    for (;;) {
        if (!d->playing) {
            return false;
        }
        if (d->parent == TweenSystem::kNoSlot) {
            return true;
        }
        // The parent needs no serial check: KillSlot kills a sequence's children with it, so a
        // live child has a live parent.
        d = system->m_slots[d->parent].get();
    }
}

bool Tween::IsComplete() const {
    const TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial);
    return d && d->complete;
}

float Tween::Duration() const {
    const TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial);
    return d ? d->duration : 0.f;
}

float Tween::Elapsed() const {
    const TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial);
    // The last step can overshoot the end: with a total of 1 s and a position of 1.05 s this
    // returns 1.
    return d ? std::min(d->position, TweenSystem::TotalDuration(*d)) : 0.f;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial)) {
        d->ease = ease;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial)) {
        d->unscaled = unscaledTime;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial)) {
        // NaN fails the comparison as well, so it also becomes 0.
        d->delay = seconds > 0.f ? seconds : 0.f;
    }
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial)) {
        d->autoKill = autoKill;
    }
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial)) {
        d->link = const_cast<Object*>(target);
        // The flag tells "no target" from "target destroyed", so passing null unties the tween
        // instead of ending it.
        d->hasLink = target != nullptr;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial)) {
        d->onComplete = std::move(callback);
    }
    return *this;
}

void Tween::Pause() const {
    TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial);
    // RunTimeline steps children without reading their playing flag, so clearing it on a nested
    // tween would not stop it.
    if (d && d->parent == TweenSystem::kNoSlot) {
        d->playing = false;
    }
}

void Tween::Play() const {
    TweenSystem::Data* d = TweenSystem::ResolveCurrent(m_slot, m_serial);
    if (d && d->parent == TweenSystem::kNoSlot) {
        d->playing = true;
    }
}

void Tween::Restart() const {
    TweenSystem* system = Engine::RunningSystem<TweenSystem>();
    const TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    if (d && d->parent == TweenSystem::kNoSlot) {
        system->RestartSlot(m_slot);
    }
}

void Tween::Complete() const {
    TweenSystem* system = Engine::RunningSystem<TweenSystem>();
    const TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    if (!d || d->parent != TweenSystem::kNoSlot) {
        return;
    }
    system->CompleteSlot(m_slot);
    // The completion callback may have killed the tween, or restarted it, which clears complete;
    // in both cases there is nothing to remove here.
    if (system->Resolve(m_slot, m_serial) && d->complete && d->autoKill) {
        system->KillSlot(m_slot);
    }
}

void Tween::Kill(bool complete) const {
    TweenSystem* system = Engine::RunningSystem<TweenSystem>();
    if (!system || !system->Resolve(m_slot, m_serial)) {
        return;
    }
    if (complete) {
        system->CompleteSlot(m_slot);
    }
    // If a callback run by CompleteSlot has already killed the tween, this returns without queuing
    // the slot twice.
    system->KillSlot(m_slot);
}

} // namespace engine
