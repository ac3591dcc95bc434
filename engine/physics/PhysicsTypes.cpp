/*
 * Registers the physics component classes with the engine's TypeRegistry in a single call, general
 * Collider and Joint entries ahead of the specific kinds.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/SpringJoint.h"

namespace engine {

// A new physics component needs its own line here as well as its header above.
void RegisterPhysicsTypes() {
    TypeRegistry::Register<Rigidbody>();
    TypeRegistry::Register<Collider>();
    TypeRegistry::Register<BoxCollider>();
    TypeRegistry::Register<SphereCollider>();
    TypeRegistry::Register<CapsuleCollider>();
    TypeRegistry::Register<MeshCollider>();
    // Joint, like Collider, has no include of its own here; its declaration arrives through the
    // other component headers.
    TypeRegistry::Register<Joint>();
    TypeRegistry::Register<SpringJoint>();
    TypeRegistry::Register<CharacterJoint>();
}

} // namespace engine
