// AnimationClip fields for content, and its length.
#include "engine/anim/AnimationClip.h"

#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace engine {

void ClipCurve::Reflect(TypeBuilder<ClipCurve>& t) {
    t.Field("path", &ClipCurve::path)
        .Field("component", &ClipCurve::component)
        .Field("property", &ClipCurve::property)
        .Field("curve", &ClipCurve::curve);
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Field("m_length", &AnimationClip::m_length)
        .Field("m_loop", &AnimationClip::m_loop)
        .Field("m_curves", &AnimationClip::m_curves);
}

// An explicit length wins even when keys lie beyond it. Otherwise the keys of all curves are
// scanned, so their order does not matter: curves ending at 0.5 and 1.25 give 1.25. Keys before
// time zero cannot pull the result below 0.
float AnimationClip::Length() const {
    if (m_length > 0.f) {
        return m_length;
    }
    float last = 0.f;
    for (const ClipCurve& c : m_curves) {
        for (const Keyframe& k : c.curve.keys) {
            last = std::max(last, k.time);
        }
    }
    return last;
}

} // namespace engine
