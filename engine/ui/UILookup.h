// Component lookups for the UI's per-frame passes: by registered type (pointer comparisons up the
// class chain) instead of dynamic_cast, which dominates layout and drawing otherwise. Only for
// classes declared with ENGINE_COMPONENT whose Component base is not virtual. Internal to engine/ui.
#pragma once

#include "engine/core/GameObject.h"

#include <cstdint>
#include <type_traits>

namespace engine::ui_detail {

template <class T> T* Find(const GameObject& object) {
    static const TypeInfo* const wanted = &TypeInfoOf<T>();
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        // A final class has no subclasses: its own type info is the only match.
        if constexpr (std::is_final_v<T>) {
            if (&c->GetType() == wanted) {
                return static_cast<T*>(c);
            }
        } else if (c->GetType().IsA(*wanted)) {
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

/// Counts every creation and destruction of a rectangle, canvas, graphic or mask: the lookups a
/// rectangle caches (its parent's rectangle, its canvas, graphic and mask) stay valid while it is
/// unchanged and the object keeps its parent.
uint64_t StructureEpoch();
void NoteStructureChanged();
/// Counts every change that can move a laid-out rectangle (a setter, a structure change): a canvas
/// laid out earlier in the frame is laid out again only when it moved.
uint64_t ChangeEpoch();

} // namespace engine::ui_detail
