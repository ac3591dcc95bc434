// The built-in meshes and materials: the primitive shapes (registered in the asset database as
// "builtin/Cube", "builtin/Sphere", "builtin/Capsule", "builtin/Cylinder", "builtin/Plane",
// "builtin/Quad") with the usual sizes (cube 1 × 1 × 1, sphere of radius 0.5, capsule and cylinder 2
// high with radius 0.5, plane 10 × 10 facing up, quad 1 × 1 facing -z), and the default materials
// ("builtin/Default-Material" lit white, "builtin/Sprites-Default" unlit transparent white,
// "builtin/Default-Particle" unlit transparent with a soft round texture).
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <cstdint>
#include <memory>

namespace engine {

class GameObject;
class Material;
class Mesh;
class Texture2D;

enum class PrimitiveType : int32_t { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };
ENGINE_ENUM_NAMES(PrimitiveType,
                  {{0, "Sphere"}, {1, "Capsule"}, {2, "Cylinder"}, {3, "Cube"}, {4, "Plane"}, {5, "Quad"}})

class BuiltinAssets {
public:
    /// Registers every built-in asset under its "builtin/" path (again after the database is cleared).
    static void Register();

    /// The shared mesh of a primitive shape (built once).
    static const std::shared_ptr<Mesh>& PrimitiveMesh(PrimitiveType type);
    static const std::shared_ptr<Material>& DefaultMaterial();
    static const std::shared_ptr<Material>& SpriteMaterial();
    static const std::shared_ptr<Material>& ParticleMaterial();
    /// A 1 × 1 white texture (what untextured materials sample).
    static const std::shared_ptr<Texture2D>& WhiteTexture();
};

/// A new active object in the active scene with a mesh filter holding the primitive's shared mesh
/// and a mesh renderer with the default material (no collider: physics adds its own).
GameObject* CreatePrimitive(PrimitiveType type);

} // namespace engine
