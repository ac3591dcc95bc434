// IRandomArray: a weighted list that RandomArrayFunctions::PickRandomObject draws from. Entries are
// read in index order; weights are non-negative and need not add up to anything.
#pragma once

namespace helpers {

/// The weights alone, which is all the draw needs.
class IRandomWeights {
public:
    virtual ~IRandomWeights() = default;
    virtual int GetLength() const = 0;
    /// The weight of entry i.
    virtual float GetChance(int i) const = 0;
};

/// A weighted list of T; GetObject(i) gives entry i (not owned by the caller).
template <class T> class IRandomArray : public IRandomWeights {
public:
    virtual T* GetObject(int i) = 0;
};

} // namespace helpers
