// The renderer's collect step: what one camera sees, turned into plain lists the GL passes draw
// (opaque meshes sorted into instanced batches, shadow casters, transparent items back to front,
// generated geometry, the lights). No GL here, so the step builds and runs headless.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/RenderGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Material;
class Mesh;
class Texture2D;
struct RenderStats;

namespace gl {
struct GpuMesh;
struct GpuTexture;
} // namespace gl

/// A GPU copy as the collect step sees it: id is a small number, stable while the copy lives, that
/// sorts and batches the draws (0: nothing to draw); gpu is the copy itself, opened only by the
/// GL passes.
template <class Gpu> struct GpuRef {
    const Gpu* gpu = nullptr;
    uint32_t id = 0;

    explicit operator bool() const { return id != 0; }
};
using MeshRef = GpuRef<gl::GpuMesh>;
using TextureRef = GpuRef<gl::GpuTexture>;

/// Where the collect step gets the GPU copies of meshes and textures (the renderer's resource
/// cache; a test can hand out ids of its own).
class IDrawResources {
public:
    virtual ~IDrawResources() = default;
    /// The copy of a mesh, uploaded or refreshed now if needed; empty for a mesh with no triangles.
    virtual MeshRef Mesh(const std::shared_ptr<engine::Mesh>& mesh) = 0;
    /// The copy of a texture; empty for none or an empty one.
    virtual TextureRef Texture(const std::shared_ptr<Texture2D>& texture) = 0;
};

/// One instance of an instanced draw, as the GL passes upload it.
struct InstanceData {
    float model[16];
    float color[4];
};
static_assert(sizeof(InstanceData) == 80, "instance layout is described to GL as 80 bytes");

/// One draw of a mesh with one material.
struct MeshItem {
    MeshRef mesh;
    const Material* material;
    TextureRef texture;
    const Matrix4x4* model;
    Bounds bounds;
    uint64_t key; ///< mesh, texture and shading flags: opaque items with one key share a batch
    bool receiveShadows;
};

/// A run of generated triangles in the camera's geometry buffer.
struct GeneratedItem {
    uint32_t firstIndex;
    uint32_t indexCount;
    TextureRef texture;
    Vector4 textureST;
};

/// A transparent mesh item or generated run, in drawing order.
struct TransparentRef {
    float distance; ///< from the camera to the centre of the bounds, world units
    int32_t sortingOrder;
    bool generated;
    uint32_t index; ///< into transparentMeshes or generated
};

/// opaque[first, first + count): one instanced draw, with the state of opaque[first].
struct MeshBatch {
    uint32_t first;
    uint32_t count;
};

/// The lights the lit program sees: the sun and up to Light::kMaxAdditionalLights others.
struct SceneLights {
    const Light* sun = nullptr;
    Vector3 sunDirection{0.f, -1.f, 0.f};
    Color sunColor = Color::Black();
    int extraCount = 0;
    Vector4 extraPosition[Light::kMaxAdditionalLights]; ///< xyz direction (w 0) or position (w 1)
    Vector4 extraColor[Light::kMaxAdditionalLights];    ///< rgb × intensity, range in w
};

class DrawLists {
public:
    /// Reserves the lists once; they are reused camera after camera.
    DrawLists();

    /// Every enabled camera by depth, keeping the order of equal depths.
    static void CamerasInDrawingOrder(std::vector<Camera*>& cameras);

    /// Fills every list for one camera: renderers outside its culling mask are skipped, those
    /// outside its view are culled (mesh renderers that cast shadows are kept as casters), opaque
    /// items are sorted and batched, transparent ones ordered back to front within their sorting
    /// order. Adds to stats.renderersDrawn and stats.renderersCulled.
    void Collect(const Camera& camera, IDrawResources& resources, RenderStats& stats);

    Matrix4x4 view{1.f};
    Matrix4x4 projection{1.f};
    Matrix4x4 viewProjection{1.f};
    ViewInfo viewInfo;
    SceneLights lights;

    std::vector<MeshItem> opaque;   ///< in the view, sorted by key
    std::vector<MeshBatch> batches; ///< runs of opaque with one key and tiling
    std::vector<MeshItem> casters;  ///< opaque items casting shadows, in the view or not
    std::vector<MeshItem> transparentMeshes;
    std::vector<GeneratedItem> generated;
    std::vector<TransparentRef> transparent; ///< in drawing order
    /// The opaque items' instances in sorted order, then the transparent meshes' in drawing order.
    std::vector<InstanceData> instances;
    GeometryBuffer geometry; ///< the generated items' vertices and indices

private:
    void CollectRenderers(const Camera& camera, const Frustum& frustum, IDrawResources& resources,
                          RenderStats& stats);
    void CollectLights();
    void SortAndBatch();
};

/// Stores a model matrix and a colour as one instance.
void StoreInstance(InstanceData& out, const Matrix4x4& model, const Color& color);

} // namespace engine
