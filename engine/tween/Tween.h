// Tween: a handle to one running tween (or sequence) of the TweenSystem. Handles are small values
// that never dangle: once the tween has finished and been removed, or was killed, or its target was
// destroyed, every copy of its handle reads as inactive and its operations do nothing.
#pragma once

#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace engine {

class Object;

class Tween {
public:
    /// An empty handle: inactive.
    Tween() = default;

    /// The tween exists (not killed, not removed after completing).
    bool IsActive() const;
    /// Active, started or waiting to start, not paused and not complete. A tween inside a sequence
    /// plays while its sequence plays.
    bool IsPlaying() const;
    /// Reached its end (only observable when auto-kill is off, or inside a sequence).
    bool IsComplete() const;
    /// Seconds from start to end, without the delay; for a sequence, its whole timeline.
    float Duration() const;
    /// Seconds played so far, the delay included.
    float Elapsed() const;

    /// The easing curve (OutQuad unless changed). Has no effect on sequences.
    Tween& SetEase(Ease ease);
    /// true: advance on unscaled (real) frame time; false (default): on scaled game time. Inside a
    /// sequence the sequence's time source applies.
    Tween& SetUpdate(bool unscaledTime);
    /// Seconds to wait before starting. Set it before appending the tween to a sequence.
    Tween& SetDelay(float seconds);
    /// true (default): the tween removes itself once complete, and its handle turns inactive.
    Tween& SetAutoKill(bool autoKill);
    /// Ties the tween to an object: when the object is destroyed the tween dies quietly, without
    /// its completion callback. Transform tweens are tied to their transform already.
    Tween& SetTarget(const Object* target);
    /// Called once when the tween completes (not when it is killed without completing).
    Tween& OnComplete(std::function<void()> callback);

    void Pause() const;
    /// Resumes a paused tween. Tweens inside a sequence follow their sequence and ignore this.
    void Play() const;
    /// Back to the start (the start values captured on the first run are kept) and playing.
    void Restart() const;
    /// Jumps to the end: end values applied, callbacks due on the way called, completion callback called.
    void Complete() const;
    /// Removes the tween at once; with complete = true it first jumps to the end as Complete() does.
    void Kill(bool complete = false) const;

    bool operator==(const Tween&) const = default;

protected:
    friend class TweenSystem;
    friend class Tweens;
    friend class Sequence;
    Tween(uint32_t slot, uint32_t serial) : m_slot(slot), m_serial(serial) {}

    uint32_t m_slot = 0;
    uint32_t m_serial = 0; ///< 0: empty handle; serials are never reused
};

} // namespace engine
