// Gradient: colour keys and alpha keys over [0, 1], blended linearly or held (fixed). A designer
// value type.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class GradientMode : int32_t { Blend = 0, Fixed = 1 };
ENGINE_ENUM_NAMES(GradientMode, {{0, "Blend"}, {1, "Fixed"}})

struct GradientColorKey {
    ENGINE_STRUCT(GradientColorKey)
    static void Reflect(TypeBuilder<GradientColorKey>& t);
    Color color = Color::White();
    float time = 0.f;
};

struct GradientAlphaKey {
    ENGINE_STRUCT(GradientAlphaKey)
    static void Reflect(TypeBuilder<GradientAlphaKey>& t);
    float alpha = 1.f;
    float time = 0.f;
};

struct Gradient {
    ENGINE_STRUCT(Gradient)
    static void Reflect(TypeBuilder<Gradient>& t);

    std::vector<GradientColorKey> colorKeys; ///< sorted by time; empty means white
    std::vector<GradientAlphaKey> alphaKeys; ///< sorted by time; empty means opaque
    GradientMode mode = GradientMode::Blend;

    Color Evaluate(float time) const;
};

} // namespace engine
