// GPU copies of meshes and textures (internal to engine/render). Entries are keyed by the asset
// and remember it weakly: a changed Version() re-uploads, an asset that died frees its GPU copy in
// the next sweep, and a new asset at a recycled address is never mistaken for the old one.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/DrawLists.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
class Texture2D;
} // namespace engine

namespace engine::gl {

struct GpuMesh {
    unsigned int vao = 0;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    uint64_t version = 0;
    uint32_t id = 0; ///< small stable number for sorting
};

struct GpuTexture {
    unsigned int texture = 0;
    uint64_t version = 0;
    uint32_t id = 0;
};

class ResourceCache final : public IDrawResources {
public:
    /// instanceBuffer: the per-instance buffer whose attributes each mesh VAO also describes.
    explicit ResourceCache(unsigned int instanceBuffer);
    ~ResourceCache() override;

    /// The uploaded mesh (uploaded or refreshed now if needed); empty for an empty mesh.
    MeshRef Mesh(const std::shared_ptr<engine::Mesh>& mesh) override;
    /// The uploaded texture; empty for an empty one.
    TextureRef Texture(const std::shared_ptr<Texture2D>& texture) override;
    /// Frees the GPU copies of assets that no longer exist.
    void Sweep();

private:
    template <class T, class G> struct Entry {
        std::weak_ptr<T> asset;
        G gpu;
    };
    void Upload(const engine::Mesh& mesh, GpuMesh& gpu);
    void Upload(const Texture2D& texture, GpuTexture& gpu);
    static void Free(GpuMesh& gpu);
    static void Free(GpuTexture& gpu);
    /// Frees and forgets the entries whose asset has died.
    template <class Map> static void FreeExpired(Map& entries);

    unsigned int m_instanceBuffer;
    std::unordered_map<const engine::Mesh*, Entry<engine::Mesh, GpuMesh>> m_meshes;
    std::unordered_map<const Texture2D*, Entry<Texture2D, GpuTexture>> m_textures;
    uint32_t m_nextId = 1;
    std::vector<uint8_t> m_staging;
    std::vector<uint32_t> m_indexStaging;
};

} // namespace engine::gl
