// Renderer: the base of everything the renderer draws (meshes, sprites, lines, trails, particles).
// It holds the materials, the shadow flags and the sorting order, and keeps the list of enabled
// renderers that the renderer walks every frame. SharedMaterial() is the material as assigned
// (possibly shared with other objects); GetMaterial() gives this renderer its own copy on first use,
// so changing its colour changes this object alone.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/RenderGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Mesh;
class Texture2D;

class Renderer : public Behaviour {
    ENGINE_COMPONENT(Renderer, Behaviour)
public:
    static void Reflect(TypeBuilder<Renderer>& t);

    enum class Kind { Mesh, Generated };

    /// Every enabled renderer on an active object (in no particular order).
    static const std::vector<Renderer*>& AllRenderers();

    /// This renderer's own copy of its first material, made on first call (a copy of the default
    /// material when none is assigned).
    std::shared_ptr<Material> GetMaterial();
    /// Assigns the first material (used as it is, shared).
    void SetMaterial(std::shared_ptr<Material> material);
    /// The first material as assigned; null when none is.
    std::shared_ptr<Material> SharedMaterial() const {
        return m_materials.empty() ? nullptr : m_materials[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> material) { SetMaterial(std::move(material)); }
    std::vector<std::shared_ptr<Material>>& SharedMaterials() { return m_materials; }

    /// World-space bounding box of what is drawn.
    virtual Bounds GetBounds() const = 0;
    virtual Kind GetKind() const = 0;
    /// Generated renderers: appends this frame's triangles (world space) for the view.
    virtual void BuildGeometry(const ViewInfo& view, GeometryBuffer& out) { (void)view, (void)out; }
    /// Generated renderers: a texture that replaces the material's (a sprite's); null: the material's.
    virtual const std::shared_ptr<Texture2D>* GeometryTexture() const { return nullptr; }
    /// What draws the renderer when no material is assigned.
    virtual const std::shared_ptr<Material>& FallbackMaterial() const;
    /// The first material, or the fallback when none is assigned.
    const Material& ResolvedMaterial() const;

    /// Every material draws the renderer's mesh once (a mesh has a single triangle list).
    std::vector<std::shared_ptr<Material>> m_materials;
    bool m_castShadows = true;
    bool m_receiveShadows = true;
    /// Transparent renderers with a lower order are drawn first (behind).
    int32_t m_sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer() = default;

private:
    int32_t m_listIndex = -1;
    bool m_ownsMaterialCopy = false;
};

} // namespace engine
