/*
 * Evaluates and builds keyframe curves. Evaluate first maps a time outside the keys back into
 * their range by the wrap mode of that side, then finds the two surrounding keys and blends them
 * with cubic Hermite weights. Its binary search relies on keys being sorted by time, an order
 * AddKey preserves.
 */
#include "engine/core/AnimationCurve.h"

#include "engine/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Keyframe::Reflect(TypeBuilder<Keyframe>& t) {
    t.Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
}

void AnimationCurve::Reflect(TypeBuilder<AnimationCurve>& t) {
    t.Field("keys", &AnimationCurve::keys)
        .Field("preWrapMode", &AnimationCurve::preWrapMode)
        .Field("postWrapMode", &AnimationCurve::postWrapMode);
}

namespace {
// Brings an outside time into [start, end]. With keys from 0 to 2, time 2.5 becomes 0.5 under
// Loop, 1.5 under PingPong and 2 under Clamp. A zero-length range yields start, as there is no
// period to repeat.
float Wrap(float t, float start, float end, WrapMode mode) {
    const float length = end - start;
    if (length <= 0.f) {
        return start;
    }
    switch (mode) {
    case WrapMode::Loop:
        return start + Mathf::Repeat(t - start, length);
    case WrapMode::PingPong:
        return start + Mathf::PingPong(t - start, length);
    case WrapMode::Clamp:
        break;
    }
    return std::clamp(t, start, end);
}
} // namespace

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) {
        return 0.f;
    }
    if (keys.size() == 1) {
        return keys[0].value;
    }
    const float start = keys.front().time;
    const float end = keys.back().time;
    if (time < start) {
        time = Wrap(time, start, end, preWrapMode);
    } else if (time > end) {
        time = Wrap(time, start, end, postWrapMode);
    }
    // The segment containing time: the first key after it.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    // A time equal to a key's lands after that key, so among keys sharing a time the last one
    // decides the value.
    if (after == keys.begin()) {
        return keys.front().value;
    }
    if (after == keys.end()) {
        return keys.back().value;
    }
    const Keyframe& k0 = *(after - 1);
    const Keyframe& k1 = *after;
    const float dt = k1.time - k0.time;
    if (dt <= 0.f) {
        return k1.value;
    }
    // An infinite tangent would turn the sum below into infinity or NaN, so it marks a segment
    // that holds k0's value until k1's time.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
        return k0.value; // stepped
    }
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
    const float h10 = s3 - 2.f * s2 + s;
    const float h01 = -2.f * s3 + 3.f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt scales them to the 0..1 segment. From (0, 0) to
    // (2, 4) with slopes 2, time 1 gives 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys.insert(it, key);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve c;
    // Equal times get slope 0 instead of a division by zero.
    const float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.f;
    c.keys = {{timeStart, valueStart, 0.f, slope}, {timeEnd, valueEnd, slope, 0.f}};
    return c;
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve c;
    c.keys = {{timeStart, valueStart, 0.f, 0.f}, {timeEnd, valueEnd, 0.f, 0.f}};
    return c;
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    AnimationCurve c;
    c.keys = {{timeStart, value, 0.f, 0.f}, {timeEnd, value, 0.f, 0.f}};
    return c;
}

} // namespace engine
