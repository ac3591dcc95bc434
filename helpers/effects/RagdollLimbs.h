// RagdollLimbs: the rigid bodies of a ragdoll's limbs and the colliders that shape them, taken out
// of the physics world while the character is animated and put back when it falls. Animated limbs
// are kinematic bodies that decide nothing, yet each of them would be moved, re-inserted in the
// broadphase and tested for contacts in every physics step.
//
// The bodies stop being simulated (they stay on their objects, which stay active and drawn), and
// the colliders that shape them, which would otherwise stand in the world as static colliders of
// their own, are disabled and enabled with them.
#pragma once

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace helpers {

class RagdollLimbs {
public:
    /// Takes over the limbs' bodies and remembers the colliders that shape them now (the enabled
    /// ones on each body's object and on descendants without a body of their own).
    void Collect(const std::vector<engine::Ref<engine::Rigidbody>>& bodies);
    /// Takes the bodies and their colliders out of the physics world.
    void LeaveWorld();
    /// Puts the bodies and their colliders back, at the limbs' current poses.
    void EnterWorld();
    /// True while the limbs have been taken out (and not put back).
    bool IsOutOfWorld() const { return m_outOfWorld; }

private:
    std::vector<engine::Ref<engine::Rigidbody>> m_bodies;
    std::vector<engine::Ref<engine::Collider>> m_colliders;
    bool m_outOfWorld = false;
};

} // namespace helpers
