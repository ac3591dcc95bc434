/*
 * Turns a time into a colour by sampling two independent key lists. Evaluate runs the same search
 * over the colour keys and the alpha keys, then joins the two results. The search needs at least
 * one key and keys sorted by time, so Evaluate skips an empty list and keeps its default for that
 * part.
 */
#include "engine/core/Gradient.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

void GradientColorKey::Reflect(TypeBuilder<GradientColorKey>& t) {
    t.Field("color", &GradientColorKey::color).Field("time", &GradientColorKey::time);
}

void GradientAlphaKey::Reflect(TypeBuilder<GradientAlphaKey>& t) {
    t.Field("alpha", &GradientAlphaKey::alpha).Field("time", &GradientAlphaKey::time);
}

void Gradient::Reflect(TypeBuilder<Gradient>& t) {
    t.Field("colorKeys", &Gradient::colorKeys)
        .Field("alphaKeys", &Gradient::alphaKeys)
        .Field("mode", &Gradient::mode);
}

namespace {
// Value of keyed channel(s) at t: held at the ends, blended or fixed in between.
template <class Key, class Get, class Mix>
auto Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get, Mix mix) {
    if (t <= keys.front().time) {
        return get(keys.front());
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        // The first key at or after t ends the segment. Two keys at 0.5 make a hard step: t = 0.5
        // gives the earlier one, anything later blends from the second.
        if (t <= keys[i].time) {
            if (mode == GradientMode::Fixed) {
                // Fixed takes the later key: with keys at 0 and 1, t = 0.3 gives the key at 1.
                return get(keys[i]);
            }
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0.f ? (t - keys[i - 1].time) / span : 1.f;
            return mix(get(keys[i - 1]), get(keys[i]), f);
        }
    }
    return get(keys.back());
}
} // namespace

Color Gradient::Evaluate(float time) const {
    Color rgb = Color::White();
    if (!colorKeys.empty()) {
        rgb = Sample(
            colorKeys, time, mode, [](const GradientColorKey& k) { return k.color; },
            [](Color a, Color b, float f) { return Color::Lerp(a, b, f); });
    }
    float alpha = 1.f;
    if (!alphaKeys.empty()) {
        alpha = Sample(
            alphaKeys, time, mode, [](const GradientAlphaKey& k) { return k.alpha; },
            [](float a, float b, float f) { return a + (b - a) * f; });
    }
    // Alpha held in the colour keys is dropped here.
    return {rgb.r, rgb.g, rgb.b, alpha};
}

} // namespace engine
