// Mesh and texture uploads.
#include "GLResourceCache.h"

#include "GLPrograms.h"
#include "engine/core/Debug.h"
#include "engine/core/Mesh.h"
#include "engine/render/RenderGeometry.h"
#include "engine/render/Texture2D.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine::gl {

namespace {
// Turns CPU meshes and textures into GL objects on demand. Both lookups take the same path: find
// the entry by address, discard it if it belongs to another asset, create one if none is left,
// then upload when the version differs or no GL object exists. The returned reference points at
// the GPU record inside the map entry, which stays put when the map grows but goes when the entry
// is erased. A GL context must be current for uploads, sweeps and destruction.
constexpr GLsizei kVertexStride = 36; // position 12, normal 12, uv 8, colour 4

// Compares the control blocks, not the pointers: if neither orders before the other, both have the
// same owner. This also works once the asset has died, and the weak pointer keeps the old control
// block allocated, so a new asset cannot share its address.
template <class T> bool SameAsset(const std::weak_ptr<T>& weak, const std::shared_ptr<T>& strong) {
    return !weak.owner_before(strong) && !strong.owner_before(weak);
}
} // namespace

// The instance buffer is only referenced by the mesh vertex arrays; the destructor does not delete
// it.
ResourceCache::ResourceCache(unsigned int instanceBuffer) : m_instanceBuffer(instanceBuffer) {
    m_meshes.reserve(256);
    m_textures.reserve(128);
}

ResourceCache::~ResourceCache() {
    for (auto& [key, entry] : m_meshes) {
        Free(entry.gpu);
    }
    for (auto& [key, entry] : m_textures) {
        Free(entry.gpu);
    }
}

void ResourceCache::Free(GpuMesh& gpu) {
    if (gpu.vao) {
        glDeleteVertexArrays(1, &gpu.vao);
    }
    if (gpu.vertexBuffer) {
        glDeleteBuffers(1, &gpu.vertexBuffer);
    }
    if (gpu.indexBuffer) {
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    // Resetting the handles to zero makes a second Free do nothing.
    gpu = GpuMesh{};
}

void ResourceCache::Free(GpuTexture& gpu) {
    if (gpu.texture) {
        glDeleteTextures(1, &gpu.texture);
    }
    gpu = GpuTexture{};
}

MeshRef ResourceCache::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
    if (!mesh) {
        return {};
    }
    auto it = m_meshes.find(mesh.get());
    if (it != m_meshes.end() && !SameAsset(it->second.asset, mesh)) {
        Free(it->second.gpu); // a new mesh at the address of one that died
        m_meshes.erase(it);
        it = m_meshes.end();
    }
    if (it == m_meshes.end()) {
        it = m_meshes.emplace(mesh.get(), Entry<engine::Mesh, GpuMesh>{mesh, GpuMesh{}}).first;
        it->second.gpu.id = m_nextId++;
    }
    GpuMesh& gpu = it->second.gpu;
    // A new entry has no vertex array, so it uploads even if the mesh's version is still 0.
    if (gpu.version != mesh->Version() || !gpu.vao) {
        Upload(*mesh, gpu);
    }
    // A mesh without a valid triangle yields an empty reference, but its entry stays, so it is not
    // uploaded again until its version changes.
    return gpu.indexCount > 0 ? MeshRef{&gpu, gpu.id} : MeshRef{};
}

void ResourceCache::Upload(const engine::Mesh& mesh, GpuMesh& gpu) {
    gpu.version = mesh.Version();
    const size_t count = mesh.vertices.size();
    // An optional array counts only if it has one element per vertex; otherwise every vertex gets
    // a zero normal, a zero uv or opaque white.
    const bool normals = mesh.normals.size() == count;
    const bool uvs = mesh.uv.size() == count;
    const bool colours = mesh.colors.size() == count;
    m_staging.resize(count * kVertexStride);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* v = &m_staging[i * kVertexStride];
        const Vector3 n = normals ? mesh.normals[i] : Vector3(0.f);
        const Vector2 uv = uvs ? mesh.uv[i] : Vector2(0.f);
        const uint32_t c = colours ? PackColor(mesh.colors[i]) : 0xFFFFFFFFu;
        std::memcpy(v, &mesh.vertices[i], 12);
        std::memcpy(v + 12, &n, 12);
        std::memcpy(v + 24, &uv, 8);
        std::memcpy(v + 32, &c, 4);
    }
    // Triangles that point past the vertices would make the GPU read foreign memory: skip them.
    m_indexStaging.clear();
    size_t dropped = 0;
    // One or two indices left over at the end are ignored: with 7 indices, k takes 0 and 3 and
    // stops at 6.
    for (size_t k = 0; k + 2 < mesh.triangles.size(); k += 3) {
        const uint32_t a = mesh.triangles[k], b = mesh.triangles[k + 1], c = mesh.triangles[k + 2];
        if (a >= count || b >= count || c >= count) {
            ++dropped;
            continue;
        }
        m_indexStaging.insert(m_indexStaging.end(), {a, b, c});
    }
    if (dropped > 0) {
        Debug::LogWarning("Mesh '" + mesh.Name() + "': " + std::to_string(dropped) +
                          " triangles refer to vertices it does not have; they are not drawn");
    }
    // The attribute layout is recorded once per vertex array; later uploads only refill the same
    // buffers.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
        glEnableVertexAttribArray(kPosition);
        glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(kNormal);
        glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(kUV);
        glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(kColor);
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                              reinterpret_cast<void*>(32));
        // Per-instance attributes: their pointers are set per batch (offsets into the instance buffer).
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
        // Five vec4s of 16 bytes make the 80-byte stride: the matrix columns at 0, 16, 32 and 48,
        // the colour at 64. Divisor 1 advances them once per instance.
        for (GLuint a = kInstanceModel; a <= kInstanceColor; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 80,
                                  reinterpret_cast<void*>(size_t(a - kInstanceModel) * 16));
            glVertexAttribDivisor(a, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
        glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_staging.size()), m_staging.data(),
                 GL_STATIC_DRAW);
    // The element buffer binding belongs to the vertex array, so binding that first directs the
    // indices into this mesh's buffer.
    glBindVertexArray(gpu.vao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indexStaging.size() * 4),
                 m_indexStaging.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<int>(m_indexStaging.size());
}

TextureRef ResourceCache::Texture(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) {
        return {};
    }
    auto it = m_textures.find(texture.get());
    if (it != m_textures.end() && !SameAsset(it->second.asset, texture)) {
        Free(it->second.gpu);
        m_textures.erase(it);
        it = m_textures.end();
    }
    if (it == m_textures.end()) {
        it = m_textures.emplace(texture.get(), Entry<Texture2D, GpuTexture>{texture, GpuTexture{}}).first;
        it->second.gpu.id = m_nextId++;
    }
    GpuTexture& gpu = it->second.gpu;
    if (gpu.version != texture->Version() || !gpu.texture) {
        Upload(*texture, gpu);
    }
    return {&gpu, gpu.id};
}

void ResourceCache::Upload(const Texture2D& texture, GpuTexture& gpu) {
    gpu.version = texture.Version();
    if (!gpu.texture) {
        glGenTextures(1, &gpu.texture);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    // Rows are read tightly packed, whatever unpack state earlier code left.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.RawPixels().data());
    const bool mips = texture.mipmaps && texture.filterMode != FilterMode::Point;
    if (mips) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // A mipmap filter on a texture without mip levels would leave it incomplete, so those filters
    // are picked only when mips were generated.
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    switch (texture.filterMode) {
    case FilterMode::Point:
        minFilter = magFilter = GL_NEAREST;
        break;
    case FilterMode::Bilinear:
        minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        break;
    case FilterMode::Trilinear:
        minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        break;
    }
    const GLint wrap = texture.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Filter and wrap modes are applied only during an upload.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

template <class Map> void ResourceCache::FreeExpired(Map& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.asset.expired()) {
            Free(it->second.gpu);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

// References handed out for the freed entries dangle from here on, so draw lists holding them must
// not be used after a sweep.
void ResourceCache::Sweep() {
    FreeExpired(m_meshes);
    FreeExpired(m_textures);
}

} // namespace engine::gl
