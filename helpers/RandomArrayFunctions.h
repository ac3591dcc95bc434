// RandomArrayFunctions: weighted random choice from an IRandomArray, drawn from engine::Random.
#pragma once

#include "helpers/IRandomArray.h"

namespace helpers {

class RandomArrayFunctions {
public:
    RandomArrayFunctions() = delete;

    /// An entry chosen with probability proportional to its weight; null for an empty list. With
    /// allowNullResult, each entry in turn first gets one draw in [0, 1] against its weight, and when
    /// none passes the result is null (these draws only decide whether there is a result).
    template <class T> static T* PickRandomObject(IRandomArray<T>& array, bool allowNullResult) {
        const int index = PickRandomIndex(array, allowNullResult);
        return index < 0 ? nullptr : array.GetObject(index);
    }

    /// The index PickRandomObject returns the entry of, or -1 for none.
    static int PickRandomIndex(const IRandomWeights& array, bool allowNullResult);
};

} // namespace helpers
