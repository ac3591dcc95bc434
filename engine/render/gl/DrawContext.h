// What every GL pass of the renderer draws with (internal to engine/render): the programs, the
// resource cache, the instance buffer, the stream of generated geometry, the white and the dummy
// shadow texture, and the frame's counts. Made with the surface's GL context current.
#pragma once

#include "GLPrograms.h"
#include "GLResourceCache.h"

#include "engine/core/Result.h"
#include "engine/render/DrawLists.h"
#include "engine/render/RenderStats.h"

#include <cstdint>
#include <memory>

namespace engine::gl {

class DrawContext {
public:
    DrawContext() = default;
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    /// Builds the programs and the shared buffers; the reason when the shaders do not build.
    Status Create(bool gles);

    /// Points the mesh's per-instance attributes at instances[firstInstance...] of the buffer.
    void BindInstances(const GpuMesh& mesh, size_t firstInstance);
    /// Fills the instance buffer.
    void UploadInstances(const std::vector<InstanceData>& instances);
    /// Fills the stream buffers with generated geometry and leaves their vertex array bound.
    void UploadStream(const GeometryBuffer& geometry);
    /// The lit program's state (in use) for one mesh item: shading, tiling, shadows, culling, texture.
    void SetMeshItemState(const MeshItem& item);
    unsigned int TextureOf(TextureRef texture) const;
    void CountDraw(int64_t triangles) {
        ++stats.drawCalls;
        stats.triangles += triangles;
    }

    Programs programs;
    std::unique_ptr<ResourceCache> cache;
    unsigned int instanceBuffer = 0;
    unsigned int streamVao = 0, streamVertices = 0, streamIndices = 0;
    unsigned int emptyVao = 0;
    unsigned int dummyShadowTexture = 0;
    TextureRef whiteTexture;
    /// Whether the camera being drawn has a shadow map (draws that receive shadows sample it).
    bool shadowsThisCamera = false;
    RenderStats stats;
};

/// A vertex array over a fresh vertex and index buffer for vertices with position
/// (positionComponents floats first), uv and an 8-bit colour; the buffers are filled each frame.
void MakeStreamVertexArray(int positionComponents, size_t stride, size_t uvOffset, size_t colorOffset,
                           unsigned int& vao, unsigned int& vertices, unsigned int& indices);

} // namespace engine::gl
