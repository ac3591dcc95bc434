// FadingTextStep: one step of a floating text: over its duration the text moves to an offset from
// where it was created and fades to an alpha, linearly or along designer curves of the step's
// progress.
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

namespace helpers {

struct FadingTextStep {
    ENGINE_STRUCT(FadingTextStep)
    static void Reflect(engine::TypeBuilder<FadingTextStep>& t) {
        t.Field("duration", &FadingTextStep::duration)
            .Field("endPosition", &FadingTextStep::endPosition)
            .Field("endAlpha", &FadingTextStep::endAlpha)
            .Field("useCurves", &FadingTextStep::useCurves)
            .Field("m_alphaCurve", &FadingTextStep::m_alphaCurve)
            .Field("interpolationCurveX", &FadingTextStep::interpolationCurveX)
            .Field("interpolationCurveY", &FadingTextStep::interpolationCurveY)
            .Field("interpolationCurveZ", &FadingTextStep::interpolationCurveZ);
    }

    /// Seconds of scaled time.
    float duration = 0.f;
    /// Offset from the text's start position (not from the previous step's end).
    engine::Vector3 endPosition{0.f};
    float endAlpha = 1.f;
    /// Position per axis and alpha from the curves below instead of linearly.
    bool useCurves = false;
    engine::AnimationCurve m_alphaCurve;
    engine::AnimationCurve interpolationCurveX;
    engine::AnimationCurve interpolationCurveY;
    engine::AnimationCurve interpolationCurveZ;
};

} // namespace helpers
