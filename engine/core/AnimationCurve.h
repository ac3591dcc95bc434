// AnimationCurve: keyframes with in and out tangents, evaluated with cubic Hermite interpolation;
// outside the keys the curve clamps, loops or ping-pongs. A designer value type.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

enum class WrapMode : int32_t { Clamp = 0, Loop = 1, PingPong = 2 };
ENGINE_ENUM_NAMES(WrapMode, {{0, "Clamp"}, {1, "Loop"}, {2, "PingPong"}})

struct Keyframe {
    ENGINE_STRUCT(Keyframe)
    static void Reflect(TypeBuilder<Keyframe>& t);

    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;  ///< slope arriving at the key
    float outTangent = 0.f; ///< slope leaving the key
};

struct AnimationCurve {
    ENGINE_STRUCT(AnimationCurve)
    static void Reflect(TypeBuilder<AnimationCurve>& t);

    std::vector<Keyframe> keys; ///< sorted by time
    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    float Evaluate(float time) const;
    void AddKey(const Keyframe& key);
    /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// An S-shaped ease with flat tangents at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
};

} // namespace engine
