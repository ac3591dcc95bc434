// Component lookups for the UI's per-frame passes: by registered type (pointer comparisons up the
// class chain) instead of dynamic_cast, which dominates layout and drawing otherwise. Only for
// classes declared with ENGINE_COMPONENT whose Component base is not virtual. Internal to engine/ui.
#pragma once

#include "engine/core/GameObject.h"

namespace engine::ui_detail {

template <class T> T* Find(const GameObject& object) {
    const TypeInfo& wanted = TypeInfoOf<T>();
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (c->GetType().IsA(wanted)) {
            return static_cast<T*>(c);
        }
    }
    return nullptr;
}

/// The object's T, added first when it has none.
template <class T> T& FindOrAdd(GameObject& object) {
    if (T* found = Find<T>(object)) {
        return *found;
    }
    return *object.AddComponent<T>();
}

} // namespace engine::ui_detail
