// Makes the physics components (Rigidbody, the colliders, the joints) known to content by name.
#pragma once

namespace engine {
void RegisterPhysicsTypes();
}
