// Ease: the easing curves of transform tweens, mapping a tween's linear progress in [0, 1] to the
// eased fraction of the way from the start value to the end value. The equations are tweeny's.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>

namespace engine {

enum class Ease : int32_t {
    Linear = 0,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};
ENGINE_ENUM_NAMES(Ease, {{0, "Linear"},        {1, "InSine"},     {2, "OutSine"},     {3, "InOutSine"},
                         {4, "InQuad"},        {5, "OutQuad"},    {6, "InOutQuad"},   {7, "InCubic"},
                         {8, "OutCubic"},      {9, "InOutCubic"}, {10, "InQuart"},    {11, "OutQuart"},
                         {12, "InOutQuart"},   {13, "InQuint"},   {14, "OutQuint"},   {15, "InOutQuint"},
                         {16, "InExpo"},       {17, "OutExpo"},   {18, "InOutExpo"},  {19, "InCirc"},
                         {20, "OutCirc"},      {21, "InOutCirc"}, {22, "InElastic"},  {23, "OutElastic"},
                         {24, "InOutElastic"}, {25, "InBack"},    {26, "OutBack"},    {27, "InOutBack"},
                         {28, "InBounce"},     {29, "OutBounce"}, {30, "InOutBounce"}})

/// The easing every tween starts with.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased fraction for linear progress t: exactly 0 at t <= 0 and exactly 1 at t >= 1; back and
/// elastic curves leave [0, 1] in between.
float EvaluateEase(Ease ease, float t);

} // namespace engine
