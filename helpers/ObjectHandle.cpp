/*
 * Both methods resolve their references at call time, so a handle that outlives its pool frees
 * nothing.
 */
#include "helpers/ObjectHandle.h"

#include "helpers/ObjectPool.h"

namespace helpers {

bool ObjectHandle::IsValid() const {
    return obj.Get() != nullptr;
}

void ObjectHandle::Free() const {
    if (ObjectPool* owner = pool.Get()) {
        owner->FreeObject(*this);
    }
}

} // namespace helpers
