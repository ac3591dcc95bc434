// Internal to engine/physics: builds the Bullet shape of a collider description, with the object's
// scale baked in.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

/// Builds the Bullet shape of a collider description at a scale. Null (with volume 0) when the
/// description is unusable. offset receives the shape's centre in the object's unscaled frame.
btCollisionShape* BuildShape(const ColliderShape& desc, const Vector3& scale, btTransform& offset,
                             float& volume);

} // namespace engine::detail
