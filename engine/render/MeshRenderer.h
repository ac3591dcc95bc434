// MeshRenderer: draws the mesh of the MeshFilter on the same object with its materials, lit by the
// scene's lights, casting and receiving shadows as its flags say. Opaque meshes that share a mesh
// and a material's settings are drawn together in one instanced call, whatever their colours.
#pragma once

#include "engine/render/Renderer.h"

#include <cstdint>

namespace engine {

class MeshFilter;

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer, Renderer)
public:
    Kind GetKind() const override { return Kind::Mesh; }
    Bounds GetBounds() const override;
    /// Bounds of the mesh in its own space (recomputed from the vertices when the mesh changes).
    Bounds LocalBounds() const;
    /// The mesh drawn, or null without a mesh filter or mesh.
    const std::shared_ptr<Mesh>* MeshOrNull() const;

private:
    mutable const Mesh* m_boundsMesh = nullptr;
    mutable uint64_t m_boundsMeshVersion = 0;
    mutable Bounds m_localBounds;
};

} // namespace engine
