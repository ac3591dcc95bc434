// ObjectHandle: names one copy lent out by an ObjectPool (the copy, its pool and its slot) and can
// give it back. A value; its references read as null once their targets are destroyed.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace helpers {

class ObjectPool;

struct ObjectHandle {
    engine::Ref<engine::GameObject> obj; ///< the lent copy, or none
    engine::Ref<ObjectPool> pool;        ///< the pool it came from
    int32_t indexInPool = -1;            ///< the slot; -1 when nothing was lent

    /// A copy was lent.
    bool IsValid() const;
    /// Gives the copy back to its pool (if the pool still exists).
    void Free() const;
};

} // namespace helpers
