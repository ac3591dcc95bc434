#include "helpers/ui/widgets/UIRectPlacement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace helpers::widgets_detail {

void SetWorldPosition(engine::Transform& transform, const engine::Vector3& worldPosition) {
    auto* rect = transform.GetGameObject().GetComponent<engine::RectTransform>();
    if (!rect || !rect->ParentRect()) {
        // Not laid out by a parent rectangle: the transform alone places it.
        transform.SetPosition(worldPosition);
        return;
    }
    // The local position the layout gives (laid out afresh: the transform may have been moved
    // directly), then the one wanted: the anchored position moves by the difference, and the layout
    // then writes exactly the wanted local position.
    rect->SetLayoutDirty();
    rect->ForceUpdateLayout();
    const engine::Vector3 laidOut = transform.LocalPosition();
    const engine::Transform* parent = transform.Parent();
    const engine::Vector3 wanted = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
    if (wanted == laidOut) {
        return;
    }
    rect->SetAnchoredPosition3D(rect->AnchoredPosition3D() + (wanted - laidOut));
}

} // namespace helpers::widgets_detail
