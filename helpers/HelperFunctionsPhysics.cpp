// The physics operations of HelperFunctions.
#include "helpers/HelperFunctions.h"

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <array>

namespace helpers {

// Copies the hits out of the shared buffer into the caller's vector, nearest first, and returns
// how many there are. The buffer has room for kMaxRayHits entries and the next call writes over
// it, so results must hold its own copies.
int HelperFunctions::RaycastAllSorted(const engine::Vector3& origin, const engine::Vector3& direction,
                                      float maxDistance, std::vector<engine::RaycastHit>& results,
                                      int layerMask) {
    // One buffer, allocated once and shared by every caller (main thread only).
    static std::array<engine::RaycastHit, kMaxRayHits> s_buffer;
    // The cast keeps the bit pattern, so a layerMask of -1 becomes a mask with all 32 bits set.
    const int count = engine::Physics::RaycastAll(origin, direction, s_buffer, maxDistance,
                                                  engine::LayerMask(static_cast<uint32_t>(layerMask)));
    results.clear();
    results.insert(results.end(), s_buffer.begin(), s_buffer.begin() + count);
    // std::sort is not stable, so hits at equal distance come out in no particular order.
    std::sort(results.begin(), results.end(), [](const engine::RaycastHit& a, const engine::RaycastHit& b) {
        return a.distance < b.distance;
    });
    return count;
}

// Stops the body and turns it to the given rotation; its position is not touched, so a caller that
// respawns a body must move it separately.
void HelperFunctions::ResetRigidbody(engine::Rigidbody& body, const engine::Quaternion& rotation) {
    body.SetVelocity(engine::Vector3(0.f));
    body.SetAngularVelocity(engine::Vector3(0.f));
    body.SetRotation(rotation);
    body.ResetCenterOfMass();
    body.ResetInertiaTensor();
}

void HelperFunctions::ResetRigidbody2D(Rigidbody2D& body, float startRotation) {
    body.velocity = engine::Vector2(0.f);
    body.angularVelocity = 0.f;
    body.rotation = startRotation;
}

// Draws each axis independently between the corners of the collider's bounds, so for a rotated box
// the point can lie in the bounds yet outside the box itself.
engine::Vector3 HelperFunctions::GetRandomPositionInRegion(const engine::BoxCollider& collider) {
    const engine::Bounds bounds = collider.GetBounds();
    const engine::Vector3 lo = bounds.Min();
    const engine::Vector3 hi = bounds.Max();
    const float x = engine::Random::Range(lo.x, hi.x);
    const float y = engine::Random::Range(lo.y, hi.y);
    const float z = engine::Random::Range(lo.z, hi.z);
    return {x, y, z};
}

} // namespace helpers
