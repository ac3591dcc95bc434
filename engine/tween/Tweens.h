// Tweens: the game's way to start tweens. Each call creates a tween in the running engine's
// TweenSystem; it starts playing on the next frame step that advances tweens (a tween made during a
// frame begins with the next frame), with OutQuad easing, on scaled time, and removes itself once
// complete. Durations are seconds of any length. Without a TweenSystem the call logs an error and
// returns an inactive handle.
#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <functional>

namespace engine {

class Object;
class Transform;

class Tweens {
public:
    /// Local rotation to the rotation of these Euler angles (degrees), taking the shortest way
    /// (350° to 10° about one axis passes through 0°).
    static Tween LocalRotate(Transform& target, const Vector3& eulerDegrees, float duration);
    /// World rotation to these Euler angles (degrees), the shortest way.
    static Tween Rotate(Transform& target, const Vector3& eulerDegrees, float duration);
    /// World position.
    static Tween Move(Transform& target, const Vector3& position, float duration);
    static Tween LocalMove(Transform& target, const Vector3& localPosition, float duration);
    /// Local scale, uniform or per axis.
    static Tween Scale(Transform& target, float scale, float duration);
    static Tween Scale(Transform& target, const Vector3& scale, float duration);

    /// Any value reached through a getter (read once, when the tween starts) and a setter (called
    /// every step). When the setter touches an object, tie the tween to it with SetTarget.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                    float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                    float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                    float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
                    float duration);

    /// An empty sequence, playing (it starts on the next tween step) or paused until Play().
    static Sequence CreateSequence(bool paused = false);

    /// Kills every tween and sequence (not those inside sequences) whose target is the object, or
    /// whose transform belongs to it. Returns how many were killed.
    static int Kill(const Object& target, bool complete = false);

private:
    /// Takes a fresh slot of the running system for the property, ties it to target (null for a
    /// getter and setter), lets fill set its end value, and returns its handle; an empty handle
    /// (logged) when no system runs.
    template <typename Property, typename Fill>
    static Tween Start(const char* operation, Property property, Transform* target, float duration,
                       Fill&& fill);
};

} // namespace engine
