// Placing UI objects at world positions (screen pixels on a screen-space canvas) the way their
// layout keeps: a rectangle's anchored position is moved with it, so a later layout pass (a resized
// window) leaves it where it was put. Internal to the widgets.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace helpers::widgets_detail {

/// Moves the object to a world position; a laid-out rectangle's anchored position follows.
void SetWorldPosition(engine::Transform& transform, const engine::Vector3& worldPosition);

} // namespace helpers::widgets_detail
