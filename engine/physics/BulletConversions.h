// Internal to engine/physics: conversions between the engine's math types and Bullet's, and the
// world pose of a transform as Bullet sees it, and the comparison of two Bullet poses.
#pragma once

#include "engine/core/Math.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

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

/// Whether two poses are the same within a small tolerance.
inline bool SameTransform(const btTransform& a, const btTransform& b) {
    const float kEpsilon = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kEpsilon * kEpsilon) {
        return false;
    }
    const btQuaternion qa = a.getRotation();
    const btQuaternion qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.f) < kEpsilon;
}

} // namespace detail
} // namespace engine
