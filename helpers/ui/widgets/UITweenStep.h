// UITweenStep: one step of a UI element's tweened animation: a uniform scale, an x/y scale or a move
// of the anchored position, over a duration.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

#include <cstdint>

namespace helpers {

enum class UITweenStepType : int32_t {
    None = 0,            ///< skipped
    Scale = 1,           ///< uniform scale to endValue1D
    ScaleNonUniform = 2, ///< x/y scale to endValue2D
    MoveAnchorPos = 3,   ///< anchored position to endValue2D
};
ENGINE_ENUM_NAMES(UITweenStepType, {{0, "None"}, {1, "Scale"}, {2, "ScaleNonUniform"}, {3, "MoveAnchorPos"}})

struct UITweenStep {
    ENGINE_STRUCT(UITweenStep)
    static void Reflect(engine::TypeBuilder<UITweenStep>& t) {
        t.Field("type", &UITweenStep::type)
            .Field("duration", &UITweenStep::duration)
            .Field("endValue1D", &UITweenStep::endValue1D)
            .Field("endValue2D", &UITweenStep::endValue2D);
    }

    UITweenStepType type = UITweenStepType::None;
    /// Seconds (divided by the tweener's animation speed).
    float duration = 1.f;
    float endValue1D = 0.f;
    engine::Vector2 endValue2D{0.f, 0.f};
};

} // namespace helpers
