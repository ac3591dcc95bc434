// Internal to engine/physics: conversions between the engine's math types and Bullet's, and the
// world pose of a transform as Bullet sees it.
#pragma once

#include "engine/core/Math.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

class Transform;

namespace detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

/// The world pose of a transform as Bullet sees it (position and rotation; scale lives in shapes).
btTransform WorldPose(const Transform& transform);

} // namespace detail
} // namespace engine
