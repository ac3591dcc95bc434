// RandomArrayFunctions: the weighted draw. Ranges are closed, so a draw on a shared boundary goes to
// the earlier entry, and entries of weight 0 after the first are never chosen.
#include "helpers/RandomArrayFunctions.h"

#include "engine/core/Random.h"

namespace helpers {

int RandomArrayFunctions::PickRandomIndex(const IRandomWeights& array, bool allowNullResult) {
    const int length = array.GetLength();
    if (length <= 0) {
        return -1;
    }
    if (allowNullResult) {
        bool anyPassed = false;
        for (int i = 0; i < length && !anyPassed; ++i) {
            anyPassed = engine::Random::Range(0.f, 1.f) <= array.GetChance(i);
        }
        if (!anyPassed) {
            return -1;
        }
    }
    float total = 0.f;
    for (int i = 0; i < length; ++i) {
        total += array.GetChance(i);
    }
    const float r = engine::Random::Range(0.f, total);
    float sum = 0.f;
    for (int i = 0; i < length; ++i) {
        const float chance = array.GetChance(i);
        if (sum <= r && r <= sum + chance) {
            return i;
        }
        sum += chance;
    }
    return length - 1;
}

} // namespace helpers
