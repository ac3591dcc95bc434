// Sequence: a handle to a timeline of tweens, intervals and callbacks played as one tween. Appended
// tweens run one after another, joined tweens together with the previous entry. Build the timeline
// before it starts playing; the sequence owns the tweens put into it (they die with it).
#pragma once

#include "engine/tween/Tween.h"

#include <functional>

namespace engine {

class Sequence : public Tween {
public:
    Sequence() = default;

    /// Plays the tween after everything added so far.
    Sequence& Append(Tween tween);
    /// Plays the tween together with the previous entry (from the same start time).
    Sequence& Join(Tween tween);
    /// Plays the tween from a time (seconds from the timeline's start).
    Sequence& Insert(float atTime, Tween tween);
    /// Waits the seconds after everything added so far.
    Sequence& AppendInterval(float seconds);
    /// Calls the callback after everything added so far.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

    Sequence& SetUpdate(bool unscaledTime) {
        Tween::SetUpdate(unscaledTime);
        return *this;
    }
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetAutoKill(bool autoKill) {
        Tween::SetAutoKill(autoKill);
        return *this;
    }
    Sequence& SetTarget(const Object* target) {
        Tween::SetTarget(target);
        return *this;
    }
    Sequence& OnComplete(std::function<void()> callback) {
        Tween::OnComplete(std::move(callback));
        return *this;
    }

private:
    friend class Tweens;
    Sequence(uint32_t slot, uint32_t serial) : Tween(slot, serial) {}
};

} // namespace engine
