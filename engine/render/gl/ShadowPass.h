// The sun's shadow map (internal to engine/render): a light-space box fitted around the part of
// the camera's view that shows shadows, the casters inside it drawn instanced into a depth texture.
#pragma once

#include "DrawContext.h"

namespace engine {
class Camera;
class Light;
} // namespace engine

namespace engine::gl {

/// Where the shadow map lies in the world.
struct ShadowView {
    Matrix4x4 viewProj{1.f};
    Matrix4x4 textureMatrix{1.f};
    float texelWorld = 0.f; ///< world units per texel
    float depthRange = 1.f; ///< world units from the box's near plane to its far plane
};

class ShadowPass {
public:
    /// depthClamp: whether casters in front of the box's near plane are flattened onto it (desktop GL).
    explicit ShadowPass(bool depthClamp) : m_depthClamp(depthClamp) {
        m_instances.reserve(4096); // as the opaque instances: no allocation in the first shadowed frames
    }
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    /// Draws the shadow map of the camera's view when the sun casts shadows, the quality level has
    /// a shadow resolution and there are casters; keeps only the casters inside the light's box.
    /// Sets context.shadowsThisCamera to whether it drew.
    void Render(DrawContext& context, const Camera& camera, DrawLists& lists, float casterReach);

    const ShadowView& View() const { return m_view; }
    unsigned int Texture() const { return m_texture; }
    int Resolution() const { return m_resolution; }

private:
    bool EnsureShadowMap(int resolution);
    void Fit(const Camera& camera, const Light& sun, int resolution, float casterReach);
    void DrawCasters(DrawContext& context, std::vector<MeshItem>& casters, int resolution);

    bool m_depthClamp;
    unsigned int m_fbo = 0;
    unsigned int m_texture = 0;
    int m_resolution = 0;
    ShadowView m_view;
    std::vector<InstanceData> m_instances;
};

} // namespace engine::gl
