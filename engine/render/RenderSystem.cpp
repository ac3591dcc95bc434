// The OpenGL renderer: cameras, instanced opaque meshes, shadows of the sun, sky, transparent and
// generated geometry, debug lines and the overlay. World space is the engine's (left-handed, y up,
// z forward); Camera::ProjectionMatrix() takes it to clip space, and clockwise triangles (the
// engine's front faces) stay clockwise on screen, hence glFrontFace(GL_CW).
#include "engine/render/RenderSystem.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/GLPrograms.h"
#include "engine/render/GLResourceCache.h"
#include "engine/render/GraphicsSurface.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

RenderSystem* s_current = nullptr;

struct Frustum {
    Vector4 planes[6];

    static Frustum FromMatrix(const Matrix4x4& m) {
        auto row = [&](int i) {
            return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]);
        };
        Frustum f;
        f.planes[0] = row(3) + row(0);
        f.planes[1] = row(3) - row(0);
        f.planes[2] = row(3) + row(1);
        f.planes[3] = row(3) - row(1);
        f.planes[4] = row(3) + row(2);
        f.planes[5] = row(3) - row(2);
        return f;
    }
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            const Vector3 n(p);
            const float r = glm::dot(b.extents, glm::abs(n));
            if (glm::dot(n, b.center) + p.w + r < 0.f) {
                return false;
            }
        }
        return true;
    }
};

struct Instance {
    float model[16];
    float color[4];
};
static_assert(sizeof(Instance) == 80, "instance layout is described to GL as 80 bytes");

/// One draw of a mesh with one material.
struct MeshItem {
    const gl::GpuMesh* mesh;
    const Material* material;
    const gl::GpuTexture* texture;
    const Matrix4x4* model;
    Bounds bounds;
    uint64_t key;
    bool receiveShadows;
};

/// A run of generated triangles in the frame's stream buffer.
struct GeneratedItem {
    uint32_t firstIndex;
    uint32_t indexCount;
    const gl::GpuTexture* texture;
    Vector4 textureST;
};

struct TransparentRef {
    float distance;
    int32_t sortingOrder;
    bool generated;
    uint32_t index;
};

constexpr uint32_t kOpaqueFlagLit = 1, kOpaqueFlagFlat = 2, kOpaqueFlagDoubleSided = 4,
                   kOpaqueFlagReceive = 8;

void StoreInstance(Instance& out, const Matrix4x4& m, const Color& c) {
    std::memcpy(out.model, &m[0][0], sizeof out.model);
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
}

Matrix4x4 OrthoBox(float left, float right, float bottom, float top, float nearZ, float farZ) {
    // Left-handed light space (z forward) to normalised device space, z from -1 (near) to 1 (far).
    Matrix4x4 p(1.f);
    p[0][0] = 2.f / (right - left);
    p[1][1] = 2.f / (top - bottom);
    p[2][2] = 2.f / (farZ - nearZ);
    p[3][0] = -(right + left) / (right - left);
    p[3][1] = -(top + bottom) / (top - bottom);
    p[3][2] = -(farZ + nearZ) / (farZ - nearZ);
    return p;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // Encoded in memory, then written like every file of the game: atomically and never through a
    // link planted under the name.
    std::vector<uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    std::string error;
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) ||
        !(error = FileSystem::WriteAtomically(path, png).ErrorText()).empty()) {
        Debug::LogError("Renderer: cannot write the screenshot " + path +
                        (error.empty() ? "" : " (" + error + ")"));
        return false;
    }
    return true;
}

/// A vertex array over a fresh vertex and index buffer for vertices with position (positionComponents
/// floats first), uv and an 8-bit colour; the buffers are filled each frame.
template <typename V>
void MakeStreamVertexArray(GLint positionComponents, GLuint& vao, GLuint& vertices, GLuint& indices) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glEnableVertexAttribArray(gl::kPosition);
    glVertexAttribPointer(gl::kPosition, positionComponents, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glEnableVertexAttribArray(gl::kUV);
    glVertexAttribPointer(gl::kUV, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(gl::kColor);
    glVertexAttribPointer(gl::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
}

} // namespace

class RenderSystem::Impl {
public:
    Impl(IGraphicsSurface& surface, const RenderOptions& options);
    ~Impl();

    bool ready = false;
    IGraphicsSurface& surface;
    RenderOptions options;
    RenderStats stats;
    std::function<void(DebugLineList&)> debugSource;
    bool debugVisible = false;
    IOverlayRenderer* overlay = nullptr;

    void DrawFrame();
    void Present() {
        if (!options.offscreenWidth) {
            surface.Present();
        }
    }
    /// Reads the current target: the offscreen image, or the window's back buffer.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    /// Writes the frame just read back into the screenshot folder.
    void SaveKeyScreenshot(const std::vector<uint8_t>& rgba, int width, int height);
    int64_t presentedFrames = 0;
    std::string lastScreenshot;
    bool keepPresented = false;
    std::vector<uint8_t> presentedCopy;
    int presentedWidth = 0, presentedHeight = 0;
    Vector2Int TargetSize() const {
        return options.offscreenWidth > 0 ? Vector2Int(options.offscreenWidth, options.offscreenHeight)
                                          : surface.DrawableSize();
    }

private:
    struct ShadowView {
        Matrix4x4 viewProj{1.f};
        Matrix4x4 textureMatrix{1.f};
        float texelWorld = 0.f;
        float depthRange = 1.f;
    };

    bool CreateTargets();
    bool EnsureShadowMap(int resolution);
    void RenderCamera(Camera& camera);
    void Collect(Camera& camera, const Frustum& frustum, const ViewInfo& view);
    void FitShadow(const Camera& camera, const Light& sun, int resolution, ShadowView& out) const;
    void RenderShadowMap(const ShadowView& shadow, int resolution);
    void SetSceneUniforms(const Camera& camera, const Matrix4x4& viewProj, const Light* sun,
                          const ShadowView& shadow);
    void DrawOpaque();
    /// The lit program's state (in use) for one mesh item: shading, tiling, shadows, culling, texture.
    void SetMeshItemState(const MeshItem& item);
    void DrawSky(const Camera& camera, const Matrix4x4& proj, const Matrix4x4& view);
    void DrawTransparent();
    void DrawDebugLines();
    void DrawOverlay(Vector2Int targetSize);
    void BindInstances(const gl::GpuMesh& mesh, size_t firstInstance);
    void UploadStream(const GeometryBuffer& geometry);
    GLuint TextureOf(const gl::GpuTexture* texture) const {
        return texture ? texture->texture : whiteTexture->texture;
    }
    void CountDraw(int64_t triangles) {
        ++stats.drawCalls;
        stats.triangles += triangles;
    }

    gl::Programs programs;
    std::unique_ptr<gl::ResourceCache> cache;
    GLuint instanceBuffer = 0;
    GLuint streamVao = 0, streamVertices = 0, streamIndices = 0;
    GLuint overlayVao = 0, overlayVertices = 0, overlayIndices = 0;
    GLuint emptyVao = 0;
    GLuint offscreenFbo = 0, offscreenColor = 0, offscreenDepth = 0;
    GLuint shadowFbo = 0, shadowTexture = 0, dummyShadowTexture = 0;
    int shadowResolution = 0;
    bool shadowsThisCamera = false;
    bool depthClamp = false;
    const gl::GpuTexture* whiteTexture = nullptr;
    int64_t frameCounter = 0;

    // Per-camera lists, reused frame after frame.
    std::vector<Camera*> cameras;
    std::vector<MeshItem> opaque;
    std::vector<MeshItem> casters;
    std::vector<MeshItem> transparentMeshes;
    std::vector<GeneratedItem> generated;
    std::vector<TransparentRef> transparent;
    std::vector<Instance> instances;
    std::vector<Matrix4x4> matrices;
    GeometryBuffer geometry;
    DebugLineList debugLines;
    OverlayDrawList overlayList;
};

RenderSystem::Impl::Impl(IGraphicsSurface& s, const RenderOptions& o) : surface(s), options(o) {
    opaque.reserve(4096);
    casters.reserve(4096);
    transparentMeshes.reserve(256);
    generated.reserve(256);
    transparent.reserve(512);
    instances.reserve(4096);
    matrices.reserve(4096);
    cameras.reserve(8);
    geometry.vertices.reserve(16384);
    geometry.indices.reserve(24576);
    debugLines.reserve(4096);

    std::string error;
    if (!gl::BuildPrograms(surface.IsGles(), programs, error)) {
        Debug::LogError("Renderer: shaders did not build: " + error);
        return;
    }
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, 4096 * sizeof(Instance), nullptr, GL_STREAM_DRAW);
    cache = std::make_unique<gl::ResourceCache>(instanceBuffer);

    // The stream of generated geometry and the overlay: positions, texture coordinates, colours.
    MakeStreamVertexArray<RenderVertex>(3, streamVao, streamVertices, streamIndices);
    MakeStreamVertexArray<OverlayDrawList::Vertex>(2, overlayVao, overlayVertices, overlayIndices);

    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(0);

    // The lit program's shadow sampler always has a depth texture behind it, even without shadows.
    glGenTextures(1, &dummyShadowTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, dummyShadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glActiveTexture(GL_TEXTURE0);

    whiteTexture = cache->Texture(BuiltinAssets::WhiteTexture());
    depthClamp = !surface.IsGles();
    if (!CreateTargets()) {
        return;
    }
    ready = true;
}

RenderSystem::Impl::~Impl() {
    cache.reset();
    const GLuint buffers[] = {instanceBuffer, streamVertices, streamIndices, overlayVertices, overlayIndices};
    glDeleteBuffers(5, buffers);
    const GLuint vaos[] = {streamVao, overlayVao, emptyVao};
    glDeleteVertexArrays(3, vaos);
    if (offscreenFbo) {
        glDeleteFramebuffers(1, &offscreenFbo);
        const GLuint rbs[] = {offscreenColor, offscreenDepth};
        glDeleteRenderbuffers(2, rbs);
    }
    if (shadowFbo) {
        glDeleteFramebuffers(1, &shadowFbo);
    }
    const GLuint textures[] = {shadowTexture, dummyShadowTexture};
    glDeleteTextures(2, textures);
    gl::DestroyPrograms(programs);
}

bool RenderSystem::Impl::CreateTargets() {
    if (options.offscreenWidth <= 0) {
        return true;
    }
    glGenFramebuffers(1, &offscreenFbo);
    glGenRenderbuffers(1, &offscreenColor);
    glGenRenderbuffers(1, &offscreenDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreenColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, options.offscreenWidth, options.offscreenHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreenDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, options.offscreenWidth,
                          options.offscreenHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreenColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, offscreenDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogError("Renderer: the offscreen image of " + std::to_string(options.offscreenWidth) + " x " +
                        std::to_string(options.offscreenHeight) + " could not be made");
        return false;
    }
    return true;
}

bool RenderSystem::Impl::EnsureShadowMap(int resolution) {
    if (resolution == shadowResolution && shadowTexture) {
        return true;
    }
    if (!shadowFbo) {
        glGenFramebuffers(1, &shadowFbo);
    }
    if (!shadowTexture) {
        glGenTextures(1, &shadowTexture);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Debug::LogError("Renderer: a shadow map of " + std::to_string(resolution) +
                        " texels could not be made; "
                        "shadows are off");
        glDeleteTextures(1, &shadowTexture);
        shadowTexture = 0;
        shadowResolution = -1;
        return false;
    }
    shadowResolution = resolution;
    return true;
}

void RenderSystem::Impl::DrawFrame() {
    stats = RenderStats{};
    const Vector2Int size = TargetSize();
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    if (Screen::width() != size.x || Screen::height() != size.y) {
        Screen::SetSize(size.x, size.y);
    }
    if (++frameCounter % 300 == 0) {
        cache->Sweep();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFbo);
    glFrontFace(GL_CW);
    glDepthFunc(GL_LEQUAL);

    cameras.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    // By depth, keeping the order of equal depths: an insertion sort, as stable as std::stable_sort
    // but without the buffer that one allocates on every call (there are only a few cameras).
    for (size_t i = 1; i < cameras.size(); ++i) {
        for (size_t j = i; j > 0 && cameras[j]->m_depth < cameras[j - 1]->m_depth; --j) {
            std::swap(cameras[j], cameras[j - 1]);
        }
    }
    if (cameras.empty()) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : cameras) {
        RenderCamera(*camera);
    }
    glDisable(GL_SCISSOR_TEST);
    if (debugVisible && debugSource) {
        DrawDebugLines();
    }
    if (overlay) {
        DrawOverlay(size);
    }
    glBindVertexArray(0);
}

void RenderSystem::Impl::Collect(Camera& camera, const Frustum& frustum, const ViewInfo& view) {
    opaque.clear();
    casters.clear();
    transparentMeshes.clear();
    generated.clear();
    transparent.clear();
    geometry.Clear();
    matrices.clear();
    const LayerMask mask = camera.m_cullingMask;
    const Vector3 eye = view.position;
    for (Renderer* r : Renderer::allRenderers()) {
        if (!mask.Contains(r->gameObject().layer())) {
            continue;
        }
        if (r->kind() == Renderer::Kind::Mesh) {
            auto* mr = static_cast<MeshRenderer*>(r);
            const std::shared_ptr<Mesh>* mesh = mr->meshOrNull();
            const gl::GpuMesh* gpu = mesh ? cache->Mesh(*mesh) : nullptr;
            if (!gpu) {
                continue;
            }
            const Bounds b = mr->bounds();
            const bool visible = frustum.Intersects(b);
            if (!visible && !mr->m_castShadows) {
                ++stats.renderersCulled;
                continue;
            }
            stats.renderersDrawn += visible ? 1 : 0;
            stats.renderersCulled += visible ? 0 : 1;
            const Matrix4x4* model = &r->transform().LocalToWorldMatrix();
            const float distance = Vec3::Magnitude(b.center - eye);
            const size_t materialCount = std::max<size_t>(1, r->m_materials.size());
            for (size_t m = 0; m < materialCount; ++m) {
                const Material* material = m < r->m_materials.size() && r->m_materials[m]
                                               ? r->m_materials[m].get()
                                               : r->FallbackMaterial().get();
                const gl::GpuTexture* texture = cache->Texture(material->m_texture);
                MeshItem item{gpu, material, texture, model, b, 0, r->m_receiveShadows};
                if (material->m_transparent) {
                    if (visible) {
                        transparent.push_back(
                            {distance, r->m_sortingOrder, false, uint32_t(transparentMeshes.size())});
                        transparentMeshes.push_back(item);
                    }
                    continue;
                }
                const uint32_t flags = (material->m_lit ? kOpaqueFlagLit : 0) |
                                       (material->m_flatShading ? kOpaqueFlagFlat : 0) |
                                       (material->m_doubleSided ? kOpaqueFlagDoubleSided : 0) |
                                       (r->m_receiveShadows ? kOpaqueFlagReceive : 0);
                item.key = (uint64_t(gpu->id) << 40) | (uint64_t(texture ? texture->id : 0) << 8) | flags;
                if (visible) {
                    opaque.push_back(item);
                }
                if (r->m_castShadows) {
                    casters.push_back(item);
                }
            }
            continue;
        }
        const Bounds b = r->bounds();
        if (!frustum.Intersects(b)) {
            ++stats.renderersCulled;
            continue;
        }
        ++stats.renderersDrawn;
        const uint32_t firstIndex = static_cast<uint32_t>(geometry.indices.size());
        const size_t firstVertex = geometry.vertices.size();
        r->BuildGeometry(view, geometry);
        if (geometry.indices.size() == firstIndex) {
            continue;
        }
        const Material& material = r->ResolvedMaterial();
        if (material.m_color != Color::White()) {
            // The material's colour is baked into the vertices so runs with one texture can merge.
            const Color tint = material.m_color;
            for (size_t v = firstVertex; v < geometry.vertices.size(); ++v) {
                uint32_t& c = geometry.vertices[v].color;
                const Color original{float(c & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f,
                                     float((c >> 16) & 0xFF) / 255.f, float(c >> 24) / 255.f};
                c = PackColor(original * tint);
            }
        }
        const std::shared_ptr<Texture2D>* own = r->GeometryTexture();
        const gl::GpuTexture* texture = cache->Texture(own ? *own : material.m_texture);
        const Vector4 st(material.m_textureScale, material.m_textureOffset);
        const float distance = Vec3::Magnitude(b.center - eye);
        transparent.push_back({distance, r->m_sortingOrder, true, uint32_t(generated.size())});
        generated.push_back({firstIndex, uint32_t(geometry.indices.size()) - firstIndex, texture,
                             own ? Vector4(1.f, 1.f, 0.f, 0.f) : st});
    }
}

void RenderSystem::Impl::FitShadow(const Camera& camera, const Light& sun, int resolution,
                                   ShadowView& out) const {
    const float nearZ = std::max(camera.m_nearClipPlane, 0.01f);
    const float farZ =
        std::max(nearZ + 0.1f, std::min(camera.m_farClipPlane, QualitySettings::current().shadowDistance));
    Vector3 corners[8];
    int k = 0;
    for (float z : {nearZ, farZ}) {
        for (float y : {0.f, 1.f}) {
            for (float x : {0.f, 1.f}) {
                corners[k++] = camera.ViewportToWorldPoint({x, y, z});
            }
        }
    }
    Vector3 centre(0.f);
    for (const Vector3& c : corners) {
        centre += c / 8.f;
    }
    float radius = 0.f;
    for (const Vector3& c : corners) {
        radius = std::max(radius, Vec3::Magnitude(c - centre));
    }
    // A radius that changes only in steps keeps the texel grid (and the shadow edges) still.
    radius = std::ceil(radius * 16.f) / 16.f;
    const Matrix4x4 lightView = glm::inverse(TRS(Vector3(0.f), sun.transform().GetRotation(), Vector3(1.f)));
    Vector3 c = Vector3(lightView * Vector4(centre, 1.f));
    const float texel = 2.f * radius / float(resolution);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float nearL = c.z - radius - options.shadowCasterReach;
    const float farL = c.z + radius;
    out.viewProj = OrthoBox(c.x - radius, c.x + radius, c.y - radius, c.y + radius, nearL, farL) * lightView;
    Matrix4x4 bias(0.5f);
    bias[3] = Vector4(0.5f, 0.5f, 0.5f, 1.f);
    out.textureMatrix = bias * out.viewProj;
    out.texelWorld = texel;
    out.depthRange = farL - nearL;
}

void RenderSystem::Impl::BindInstances(const gl::GpuMesh& mesh, size_t firstInstance) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t base = firstInstance * sizeof(Instance);
    for (GLuint a = gl::kInstanceModel; a <= gl::kInstanceColor; ++a) {
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + size_t(a - gl::kInstanceModel) * 16));
    }
}

void RenderSystem::Impl::RenderShadowMap(const ShadowView& shadow, int resolution) {
    const Frustum lightFrustum = Frustum::FromMatrix(shadow.viewProj);
    // Casters outside the light's box cast nothing into the view.
    size_t kept = 0;
    for (const MeshItem& item : casters) {
        if (lightFrustum.Intersects(item.bounds)) {
            casters[kept++] = item;
        }
    }
    casters.resize(kept);
    std::sort(casters.begin(), casters.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.mesh->id < b.mesh->id; });
    instances.resize(casters.size());
    for (size_t i = 0; i < casters.size(); ++i) {
        StoreInstance(instances[i], *casters[i].model, Color::White());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, resolution, resolution);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 2.f);
    if (depthClamp) {
        // Casters between the light and the box's near plane still cast, flattened onto it.
        glEnable(GL_DEPTH_CLAMP);
    }
    glUseProgram(programs.depth.id);
    glUniformMatrix4fv(programs.depth.location[gl::kViewProj], 1, GL_FALSE, &shadow.viewProj[0][0]);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
    for (size_t i = 0; i < casters.size();) {
        size_t j = i + 1;
        while (j < casters.size() && casters[j].mesh == casters[i].mesh) {
            ++j;
        }
        BindInstances(*casters[i].mesh, i);
        glDrawElementsInstanced(GL_TRIANGLES, casters[i].mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(j - i));
        CountDraw(int64_t(casters[i].mesh->indexCount / 3) * int64_t(j - i));
        stats.shadowCasters += int(j - i);
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (depthClamp) {
        glDisable(GL_DEPTH_CLAMP);
    }
}

void RenderSystem::Impl::SetSceneUniforms(const Camera& camera, const Matrix4x4& viewProj, const Light* sun,
                                          const ShadowView& shadow) {
    const RenderSettings& settings = RenderSettings::Current();
    const Vector3 eye = camera.transform().GetPosition();
    const Vector3 forward = camera.transform().Forward();
    Color sky, equator, ground;
    settings.ResolveAmbient(sky, equator, ground);
    const int fogMode = settings.fog ? static_cast<int>(settings.fogMode) : 0;
    const Vector3 fogParams(settings.fogStartDistance, settings.fogEndDistance, settings.fogDensity);

    // The view and the fog, for both programs of the scene; the lit one stays in use for the rest.
    for (const gl::Program* p : {&programs.unlit, &programs.lit}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->location[gl::kViewProj], 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(p->location[gl::kCameraPos], 1, &eye[0]);
        glUniform3fv(p->location[gl::kCameraForward], 1, &forward[0]);
        glUniform1i(p->location[gl::kFogMode], fogMode);
        glUniform3f(p->location[gl::kFogColor], settings.fogColor.r, settings.fogColor.g,
                    settings.fogColor.b);
        glUniform3fv(p->location[gl::kFogParams], 1, &fogParams[0]);
    }
    const gl::Program& lit = programs.lit;
    glUniform3f(lit.location[gl::kAmbientSky], sky.r, sky.g, sky.b);
    glUniform3f(lit.location[gl::kAmbientEquator], equator.r, equator.g, equator.b);
    glUniform3f(lit.location[gl::kAmbientGround], ground.r, ground.g, ground.b);
    Vector3 lightDir(0.f, -1.f, 0.f);
    Color lightColor = Color::Black();
    if (sun) {
        lightDir = sun->transform().Forward();
        lightColor = sun->m_color * sun->m_intensity;
    }
    glUniform3fv(lit.location[gl::kLightDir], 1, &lightDir[0]);
    glUniform3f(lit.location[gl::kLightColor], lightColor.r, lightColor.g, lightColor.b);
    Vector4 extraPos[Light::kMaxAdditionalLights];
    Vector4 extraColor[Light::kMaxAdditionalLights];
    int extras = 0;
    for (const Light* l : Light::allLights()) {
        if (l == sun || extras >= Light::kMaxAdditionalLights) {
            continue;
        }
        const Color c = l->m_color * l->m_intensity;
        if (l->m_type == LightType::Directional) {
            extraPos[extras] = Vector4(l->transform().Forward(), 0.f);
        } else {
            extraPos[extras] = Vector4(l->transform().GetPosition(), 1.f);
        }
        extraColor[extras] = Vector4(c.r, c.g, c.b, l->m_range);
        ++extras;
    }
    glUniform1i(lit.location[gl::kExtraCount], extras);
    if (extras > 0) {
        glUniform4fv(lit.location[gl::kExtraPos], extras, &extraPos[0][0]);
        glUniform4fv(lit.location[gl::kExtraColor], extras, &extraColor[0][0]);
    }
    // Whether a draw samples the shadow map is set per draw (SetMeshItemState).
    if (shadowsThisCamera) {
        glUniformMatrix4fv(lit.location[gl::kShadowMatrix], 1, GL_FALSE, &shadow.textureMatrix[0][0]);
        glUniform1f(lit.location[gl::kShadowStrength], Mathf::Clamp01(sun->m_shadowStrength));
        const float texel = 1.f / float(shadowResolution);
        glUniform2f(lit.location[gl::kShadowTexel], texel, texel);
        glUniform1i(lit.location[gl::kShadowSoft], sun->m_shadows == LightShadows::Soft ? 1 : 0);
        glUniform1f(lit.location[gl::kShadowNormalOffset], sun->m_shadowNormalBias * shadow.texelWorld);
        glUniform1f(lit.location[gl::kShadowDepthBias],
                    sun->m_shadowBias * shadow.texelWorld / shadow.depthRange);
    }
}

void RenderSystem::Impl::DrawOpaque() {
    std::sort(opaque.begin(), opaque.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.key < b.key; });
    // Instances: the opaque ones in sorted order, then the transparent meshes in drawing order.
    std::sort(transparent.begin(), transparent.end(), [](const TransparentRef& a, const TransparentRef& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.distance > b.distance;
    });
    instances.resize(opaque.size());
    for (size_t i = 0; i < opaque.size(); ++i) {
        StoreInstance(instances[i], *opaque[i].model, opaque[i].material->m_color);
    }
    for (const TransparentRef& t : transparent) {
        if (!t.generated) {
            const MeshItem& item = transparentMeshes[t.index];
            instances.emplace_back();
            StoreInstance(instances.back(), *item.model, item.material->m_color);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);

    glUseProgram(programs.lit.id);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    for (size_t i = 0; i < opaque.size();) {
        const MeshItem& first = opaque[i];
        const Material& m = *first.material;
        size_t j = i + 1;
        while (j < opaque.size() && opaque[j].key == first.key &&
               opaque[j].material->m_textureScale == m.m_textureScale &&
               opaque[j].material->m_textureOffset == m.m_textureOffset) {
            ++j;
        }
        SetMeshItemState(first);
        BindInstances(*first.mesh, i);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(j - i));
        CountDraw(int64_t(first.mesh->indexCount / 3) * int64_t(j - i));
        ++stats.instancedBatches;
        i = j;
    }
}

void RenderSystem::Impl::SetMeshItemState(const MeshItem& item) {
    const Material& m = *item.material;
    const gl::Program& lit = programs.lit;
    glUniform1i(lit.location[gl::kLit], m.m_lit ? 1 : 0);
    glUniform1i(lit.location[gl::kFlat], m.m_flatShading ? 1 : 0);
    glUniform4f(lit.location[gl::kTextureST], m.m_textureScale.x, m.m_textureScale.y, m.m_textureOffset.x,
                m.m_textureOffset.y);
    glUniform1i(lit.location[gl::kShadows], item.receiveShadows && shadowsThisCamera ? 1 : 0);
    if (m.m_doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(item.texture));
}

void RenderSystem::Impl::DrawSky(const Camera& camera, const Matrix4x4& proj, const Matrix4x4& view) {
    const std::shared_ptr<Material>& sky = RenderSettings::Current().skybox;
    if (camera.m_clearFlags != CameraClearFlags::Skybox || !sky) {
        return;
    }
    // Behind everything: the sky's triangle sits on the far plane and only fills what is still clear.
    Matrix4x4 rotationOnly = view;
    rotationOnly[3] = Vector4(0.f, 0.f, 0.f, 1.f);
    const Matrix4x4 inverse = glm::inverse(proj * rotationOnly);
    const gl::Program& p = programs.sky;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.location[gl::kSkyInvViewProj], 1, GL_FALSE, &inverse[0][0]);
    glUniform3f(p.location[gl::kSkyZenith], sky->m_color.r, sky->m_color.g, sky->m_color.b);
    glUniform3f(p.location[gl::kSkyHorizon], sky->m_skyHorizonColor.r, sky->m_skyHorizonColor.g,
                sky->m_skyHorizonColor.b);
    glUniform3f(p.location[gl::kSkyGround], sky->m_skyGroundColor.r, sky->m_skyGroundColor.g,
                sky->m_skyGroundColor.b);
    glUniform1f(p.location[gl::kSkyExponent], sky->m_skyExponent);
    const gl::GpuTexture* texture = cache->Texture(sky->m_texture);
    glUniform1i(p.location[gl::kSkyTextured], texture ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(texture));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw(1);
    glDepthMask(GL_TRUE);
}

void RenderSystem::Impl::UploadStream(const GeometryBuffer& g) {
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(RenderVertex)), g.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(uint32_t)), g.indices.data(),
                 GL_STREAM_DRAW);
}

void RenderSystem::Impl::DrawTransparent() {
    if (transparent.empty()) {
        return;
    }
    if (!geometry.indices.empty()) {
        UploadStream(geometry);
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    size_t meshInstance = opaque.size();
    for (size_t i = 0; i < transparent.size();) {
        const TransparentRef& t = transparent[i];
        if (!t.generated) {
            const MeshItem& item = transparentMeshes[t.index];
            glUseProgram(programs.lit.id);
            SetMeshItemState(item);
            BindInstances(*item.mesh, meshInstance++);
            glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
            CountDraw(item.mesh->indexCount / 3);
            ++i;
            continue;
        }
        // Generated runs that follow in drawing order with the same texture and tiling, and lie
        // next to each other in the stream buffer, are drawn in one call.
        const GeneratedItem& g = generated[t.index];
        const gl::Program& unlit = programs.unlit;
        glUseProgram(unlit.id);
        glUniform4f(unlit.location[gl::kTextureST], g.textureST.x, g.textureST.y, g.textureST.z,
                    g.textureST.w);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureOf(g.texture));
        glDisable(GL_CULL_FACE);
        glBindVertexArray(streamVao);
        uint32_t first = g.firstIndex, count = g.indexCount;
        size_t j = i + 1;
        while (j < transparent.size() && transparent[j].generated) {
            const GeneratedItem& n = generated[transparent[j].index];
            if (n.texture != g.texture || n.textureST != g.textureST || n.firstIndex != first + count) {
                break;
            }
            count += n.indexCount;
            ++j;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(first) * sizeof(uint32_t)));
        CountDraw(count / 3);
        i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void RenderSystem::Impl::RenderCamera(Camera& camera) {
    const Rect pr = camera.pixelRect();
    const GLint x = GLint(std::lround(pr.x)), y = GLint(std::lround(pr.y));
    const GLsizei w = GLsizei(std::lround(pr.width)), h = GLsizei(std::lround(pr.height));
    if (w <= 0 || h <= 0) {
        return;
    }
    const Matrix4x4 view = camera.WorldToCameraMatrix();
    const Matrix4x4 proj = camera.ProjectionMatrix();
    const Matrix4x4 viewProj = proj * view;
    const Frustum frustum = Frustum::FromMatrix(viewProj);
    ViewInfo info;
    info.position = camera.transform().GetPosition();
    info.forward = camera.transform().Forward();
    info.up = camera.transform().Up();
    info.right = camera.transform().Right();
    info.orthographic = camera.m_orthographic;
    Collect(camera, frustum, info);

    const Light* sun = Light::FindSun();
    const int resolution = QualitySettings::current().shadowResolution;
    ShadowView shadow;
    shadowsThisCamera = false;
    if (sun && sun->m_shadows != LightShadows::None && resolution > 0 && !casters.empty() &&
        EnsureShadowMap(resolution)) {
        FitShadow(camera, *sun, resolution, shadow);
        RenderShadowMap(shadow, resolution);
        shadowsThisCamera = true;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFbo);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    GLbitfield clear = 0;
    switch (camera.m_clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        break;
    case CameraClearFlags::Depth:
        clear = GL_DEPTH_BUFFER_BIT;
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    if (clear) {
        const Color& bg = camera.m_backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.f);
        glDepthMask(GL_TRUE);
        glClear(clear);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowsThisCamera ? shadowTexture : dummyShadowTexture);
    glActiveTexture(GL_TEXTURE0);
    SetSceneUniforms(camera, viewProj, sun, shadow);
    DrawOpaque();
    DrawSky(camera, proj, view);
    DrawTransparent();
}

void RenderSystem::Impl::DrawDebugLines() {
    Camera* camera = Camera::main();
    if (!camera && !cameras.empty()) {
        camera = cameras.back();
    }
    if (!camera) {
        return;
    }
    debugLines.clear();
    debugSource(debugLines);
    if (debugLines.empty()) {
        return;
    }
    geometry.Clear();
    for (const DebugLine& line : debugLines) {
        const uint32_t c = PackColor(line.color);
        const uint32_t base = uint32_t(geometry.vertices.size());
        geometry.vertices.push_back({line.from, {0.f, 0.f}, c});
        geometry.vertices.push_back({line.to, {0.f, 0.f}, c});
        geometry.indices.push_back(base);
        geometry.indices.push_back(base + 1);
    }
    UploadStream(geometry);
    const Rect pr = camera->pixelRect();
    glViewport(GLint(std::lround(pr.x)), GLint(std::lround(pr.y)), GLsizei(std::lround(pr.width)),
               GLsizei(std::lround(pr.height)));
    const Matrix4x4 viewProj = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
    const gl::Program& p = programs.unlit;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.location[gl::kViewProj], 1, GL_FALSE, &viewProj[0][0]);
    glUniform4f(p.location[gl::kTextureST], 1.f, 1.f, 0.f, 0.f);
    glUniform1i(p.location[gl::kFogMode], 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(nullptr));
    // Outlines show through everything: they are for looking at what is hidden.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_LINES, GLsizei(geometry.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void RenderSystem::Impl::DrawOverlay(Vector2Int size) {
    overlayList.Clear();
    overlay->BuildOverlay(overlayList, size.x, size.y);
    if (overlayList.Commands().empty()) {
        return;
    }
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayList.Vertices().size() * sizeof(OverlayDrawList::Vertex)),
                 overlayList.Vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(overlayList.Indices().size() * sizeof(uint32_t)),
                 overlayList.Indices().data(), GL_STREAM_DRAW);
    glViewport(0, 0, size.x, size.y);
    const gl::Program& p = programs.overlay;
    glUseProgram(p.id);
    glUniform2f(p.location[gl::kScreenSize], float(size.x), float(size.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayDrawList::Command& c : overlayList.Commands()) {
        if (c.indexCount == 0) {
            continue;
        }
        if (c.clip.width > 0.f || c.clip.height > 0.f) {
            glEnable(GL_SCISSOR_TEST);
            const GLint x0 = GLint(std::floor(c.clip.x)), y0 = GLint(std::floor(c.clip.y));
            glScissor(x0, y0, std::max(0, GLint(std::ceil(c.clip.xMax())) - x0),
                      std::max(0, GLint(std::ceil(c.clip.yMax())) - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureOf(cache->Texture(c.texture)));
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
        CountDraw(c.indexCount / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

bool RenderSystem::Impl::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    const Vector2Int size = TargetSize();
    width = size.x;
    height = size.y;
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Read into the caller's buffer (kept frames reuse it) and turn it top row first in place.
    rgba.resize(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFbo);
    if (!offscreenFbo) {
        // The front buffer of a window cannot be read back reliably (llvmpipe under X gives black):
        // frames are read before they are presented.
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        Debug::LogError("Renderer: the frame could not be read back");
        return false;
    }
    const size_t row = size_t(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(size_t(top) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(top + 1) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(bottom) * row));
    }
    return true;
}

void RenderSystem::Impl::SaveKeyScreenshot(const std::vector<uint8_t>& rgba, int width, int height) {
    const std::string folder = options.screenshotFolder.empty()
                                   ? FileSystem::Join(Application::persistentDataPath(), "Screenshots")
                                   : options.screenshotFolder;
    if (!FileSystem::CreateDirectories(folder)) {
        Debug::LogError("Renderer: cannot create the screenshot folder " + folder);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string path = FileSystem::Join(folder, std::string("HoldRun-") + stamp + "-" +
                                                          std::to_string(presentedFrames) + ".png");
    if (!WritePng(path, rgba, width, height)) {
        return;
    }
    lastScreenshot = path;
    Debug::Log("Screenshot saved: " + path);
}

// ---------------------------------------------------------------------------------------------

RenderSystem::RenderSystem(IGraphicsSurface& surface, const RenderOptions& options)
    : m_impl(std::make_unique<Impl>(surface, options)) {
    s_current = this;
    if (options.offscreenWidth > 0) {
        Screen::SetSize(options.offscreenWidth, options.offscreenHeight);
    }
}

RenderSystem::~RenderSystem() {
    if (s_current == this) {
        s_current = nullptr;
    }
}

RenderSystem* RenderSystem::Current() {
    return s_current;
}

bool RenderSystem::IsReady() const {
    return m_impl->ready;
}

void RenderSystem::Render() {
    if (!m_impl->ready) {
        return;
    }
    if (m_impl->options.debugLinesKey != KeyCode::None && Input::GetKeyDown(m_impl->options.debugLinesKey)) {
        m_impl->debugVisible = !m_impl->debugVisible;
    }
    if (!m_impl->options.offscreenWidth && !m_impl->surface.IsVisible()) {
        return;
    }
    const bool screenshot =
        m_impl->options.screenshotKey != KeyCode::None && Input::GetKeyDown(m_impl->options.screenshotKey);
    m_impl->DrawFrame();
    Impl& r = *m_impl;
    if (screenshot || (r.keepPresented && !r.options.offscreenWidth)) {
        if (r.ReadPixels(r.presentedCopy, r.presentedWidth, r.presentedHeight)) {
            if (screenshot) {
                r.SaveKeyScreenshot(r.presentedCopy, r.presentedWidth, r.presentedHeight);
            }
        } else {
            r.presentedWidth = r.presentedHeight = 0;
        }
    }
    r.Present();
    ++r.presentedFrames;
}

void RenderSystem::WaitForGpu() {
    if (m_impl->ready) {
        glFinish();
    }
}

void RenderSystem::SetKeepPresentedFrames(bool keep) {
    m_impl->keepPresented = keep;
}

bool RenderSystem::ReadPresentedFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& r = *m_impl;
    if (!r.ready || r.presentedFrames == 0) {
        Debug::LogError("Renderer: no frame has been presented yet");
        return false;
    }
    if (r.options.offscreenWidth) {
        return r.ReadPixels(rgba, width, height);
    }
    if (!r.keepPresented || r.presentedWidth == 0) {
        Debug::LogError("Renderer: the window's frames are not kept (SetKeepPresentedFrames)");
        return false;
    }
    rgba = r.presentedCopy;
    width = r.presentedWidth;
    height = r.presentedHeight;
    return true;
}

int64_t RenderSystem::PresentedFrameCount() const {
    return m_impl->presentedFrames;
}
const std::string& RenderSystem::LastScreenshotPath() const {
    return m_impl->lastScreenshot;
}

bool RenderSystem::CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_impl->ready) {
        Debug::LogError("Renderer: not ready, nothing to capture");
        return false;
    }
    m_impl->DrawFrame();
    return m_impl->ReadPixels(rgba, width, height);
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    return CaptureFrame(rgba, width, height) && WritePng(path, rgba, width, height);
}

bool RenderSystem::SavePresentedFrame(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    return ReadPresentedFrame(rgba, width, height) && WritePng(path, rgba, width, height);
}

const RenderStats& RenderSystem::LastFrameStats() const {
    return m_impl->stats;
}
int RenderSystem::Width() const {
    return m_impl->TargetSize().x;
}
int RenderSystem::Height() const {
    return m_impl->TargetSize().y;
}
void RenderSystem::SetDebugLineSource(std::function<void(DebugLineList&)> source) {
    m_impl->debugSource = std::move(source);
}
void RenderSystem::SetDebugLinesVisible(bool visible) {
    m_impl->debugVisible = visible;
}
bool RenderSystem::DebugLinesVisible() const {
    return m_impl->debugVisible;
}
void RenderSystem::SetOverlayRenderer(IOverlayRenderer* overlay) {
    m_impl->overlay = overlay;
}

} // namespace engine
