// The GL objects every pass shares, and the state changes more than one pass makes.
#include "DrawContext.h"

#include "engine/core/StartupTimings.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Material.h"

#include <epoxy/gl.h>

namespace engine::gl {

// Owns the GL objects the passes share and fills the buffers they draw from. Create builds the
// programs first, then the instance buffer, the cache that is given that buffer, the stream and
// the fallback textures. During a frame, a pass uploads instances or stream geometry, then binds
// and draws. Attribute pointers and index bindings are stored in vertex arrays, so the order of
// bind calls matters throughout.
void MakeStreamVertexArray(int positionComponents, size_t stride, size_t uvOffset, size_t colorOffset,
                           unsigned int& vao, unsigned int& vertices, unsigned int& indices) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, positionComponents, GL_FLOAT, GL_FALSE, GLsizei(stride), nullptr);
    glEnableVertexAttribArray(kUV);
    glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), reinterpret_cast<void*>(uvOffset));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                          reinterpret_cast<void*>(colorOffset));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
}

Status DrawContext::Create(bool gles) {
    StartupTimings::Scope timing(StartupPhase::Shaders);
    if (Status built = BuildPrograms(gles, programs); !built) {
        return Status::Failure("shaders did not build: " + built.ErrorText());
    }
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, 4096 * sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
    // The cache receives the buffer's name, so the buffer has to be generated first.
    cache = std::make_unique<ResourceCache>(instanceBuffer);

    // The stream of generated geometry: positions, texture coordinates, colours.
    MakeStreamVertexArray(3, sizeof(RenderVertex), offsetof(RenderVertex, uv), offsetof(RenderVertex, color),
                          streamVao, streamVertices, streamIndices);

    // Core profiles refuse to draw without a vertex array bound, even when the shader reads no
    // attributes, as the sky's does not.
    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(0);

    // The lit program's shadow sampler always has a depth texture behind it, even without shadows.
    glGenTextures(1, &dummyShadowTexture);
    // Unit 1 is where Link points the shadow sampler; unit 0 is made active again below.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, dummyShadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A sampler2DShadow lookup is undefined unless the depth texture has comparison turned on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glActiveTexture(GL_TEXTURE0);

    whiteTexture = cache->Texture(BuiltinAssets::WhiteTexture());
    return {};
}

DrawContext::~DrawContext() {
    cache.reset();
    // Names still 0 after a failed Create are ignored by the glDelete calls.
    const GLuint buffers[] = {instanceBuffer, streamVertices, streamIndices};
    glDeleteBuffers(3, buffers);
    const GLuint vaos[] = {streamVao, emptyVao};
    glDeleteVertexArrays(2, vaos);
    glDeleteTextures(1, &dummyShadowTexture);
    DestroyPrograms(programs);
}

unsigned int DrawContext::TextureOf(TextureRef texture) const {
    return texture.gpu ? texture.gpu->texture : whiteTexture.gpu->texture;
}

void DrawContext::BindInstances(const GpuMesh& mesh, size_t firstInstance) {
    glBindVertexArray(mesh.vao);
    // glVertexAttribPointer records the buffer bound at the time of the call, so this bind must
    // precede the loop.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t base = firstInstance * sizeof(InstanceData);
    for (GLuint a = kInstanceModel; a <= kInstanceColor; ++a) {
        // GL 3.3 and ES 3.0 have no draw call with a base instance, so the start is moved through
        // the pointers instead. Each attribute is a 16-byte vector: for firstInstance 10, the
        // third one starts at 10 * sizeof(InstanceData) + 32. InstanceData must therefore keep
        // these vectors together at its start.
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + size_t(a - kInstanceModel) * 16));
    }
}

void DrawContext::UploadInstances(const std::vector<InstanceData>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Allocates new storage on each upload, so the driver need not wait for draws still reading
    // the previous contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(InstanceData)), instances.data(),
                 GL_STREAM_DRAW);
}

void DrawContext::UploadStream(const GeometryBuffer& g) {
    // The index buffer binding belongs to the vertex array. Without this bind, the index upload
    // below would go into whichever mesh's buffer was bound last.
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(RenderVertex)), g.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(uint32_t)), g.indices.data(),
                 GL_STREAM_DRAW);
}

void DrawContext::SetMeshItemState(const MeshItem& item) {
    const Material& m = *item.material;
    const Program& lit = programs.lit;
    // glUniform writes to the program in use, so the caller must have made the lit program
    // current.
    glUniform1i(lit.location[kLit], m.m_lit ? 1 : 0);
    glUniform1i(lit.location[kFlat], m.m_flatShading ? 1 : 0);
    glUniform4f(lit.location[kTextureST], m.m_textureScale.x, m.m_textureScale.y, m.m_textureOffset.x,
                m.m_textureOffset.y);
    // The item must want shadows and the current camera must have a map; otherwise the shader
    // skips the lookup.
    glUniform1i(lit.location[kShadows], item.receiveShadows && shadowsThisCamera ? 1 : 0);
    if (m.m_doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(item.texture));
}

} // namespace engine::gl
