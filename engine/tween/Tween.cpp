// Tween handle operations: each resolves the handle in the running TweenSystem and does nothing
// when the tween is gone.
#include "engine/tween/Tween.h"

#include "engine/core/Object.h"
#include "engine/tween/TweenData.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace engine {

bool Tween::IsActive() const {
    const TweenSystem* system = TweenSystem::Current();
    return system && system->Resolve(m_slot, m_serial);
}

bool Tween::IsPlaying() const {
    const TweenSystem* system = TweenSystem::Current();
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
        d = system->m_slots[d->parent].get();
    }
}

bool Tween::IsComplete() const {
    const TweenSystem* system = TweenSystem::Current();
    const TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    return d && d->complete;
}

float Tween::Duration() const {
    const TweenSystem* system = TweenSystem::Current();
    const TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    return d ? d->duration : 0.f;
}

float Tween::Elapsed() const {
    const TweenSystem* system = TweenSystem::Current();
    const TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    return d ? std::min(d->position, system->TotalDuration(*d)) : 0.f;
}

Tween& Tween::SetEase(Ease ease) {
    TweenSystem* system = TweenSystem::Current();
    if (TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr) {
        d->ease = ease;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    TweenSystem* system = TweenSystem::Current();
    if (TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr) {
        d->unscaled = unscaledTime;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenSystem* system = TweenSystem::Current();
    if (TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr) {
        d->delay = seconds > 0.f ? seconds : 0.f;
    }
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    TweenSystem* system = TweenSystem::Current();
    if (TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr) {
        d->autoKill = autoKill;
    }
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    TweenSystem* system = TweenSystem::Current();
    if (TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr) {
        d->link = const_cast<Object*>(target);
        d->hasLink = target != nullptr;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    TweenSystem* system = TweenSystem::Current();
    if (TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr) {
        d->onComplete = std::move(callback);
    }
    return *this;
}

void Tween::Pause() const {
    TweenSystem* system = TweenSystem::Current();
    TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    if (d && d->parent == TweenSystem::kNoSlot) {
        d->playing = false;
    }
}

void Tween::Play() const {
    TweenSystem* system = TweenSystem::Current();
    TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    if (d && d->parent == TweenSystem::kNoSlot) {
        d->playing = true;
    }
}

void Tween::Restart() const {
    TweenSystem* system = TweenSystem::Current();
    TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    if (d && d->parent == TweenSystem::kNoSlot) {
        system->RestartSlot(m_slot);
    }
}

void Tween::Complete() const {
    TweenSystem* system = TweenSystem::Current();
    TweenSystem::Data* d = system ? system->Resolve(m_slot, m_serial) : nullptr;
    if (!d || d->parent != TweenSystem::kNoSlot) {
        return;
    }
    system->CompleteSlot(m_slot);
    if (system->Resolve(m_slot, m_serial) && d->complete && d->autoKill) {
        system->KillSlot(m_slot);
    }
}

void Tween::Kill(bool complete) const {
    TweenSystem* system = TweenSystem::Current();
    if (!system || !system->Resolve(m_slot, m_serial)) {
        return;
    }
    if (complete) {
        system->CompleteSlot(m_slot);
    }
    system->KillSlot(m_slot);
}

} // namespace engine
