// Sprite renderers: a textured rectangle per sprite.
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

// Turns a sprite into one world-space quad. The corner routine feeds both the bounds and the
// geometry, so the two agree; without a sprite the bounds shrink to a point and no quad is added.
void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Field("m_sprite", &SpriteRenderer::m_sprite)
        .Field("m_color", &SpriteRenderer::m_color)
        .Field("m_flipX", &SpriteRenderer::m_flipX)
        .Field("m_flipY", &SpriteRenderer::m_flipY);
}

// Needs a sprite; both callers check before calling.
void SpriteRenderer::Corners(Vector3 out[4]) const {
    const Vector2 size = m_sprite->WorldSize();
    // Puts the pivot on the object's origin: size 2×1 with pivot (0.5, 0.5) spans (-1, -0.5) to
    // (1, 0.5).
    const Vector2 lo = -m_sprite->Pivot() * size;
    const Vector2 hi = lo + size;
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    const Vector2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (int i = 0; i < 4; ++i) {
        out[i] = Vector3(m * Vector4(local[i].x, local[i].y, 0.f, 1.f));
    }
}

Bounds SpriteRenderer::GetBounds() const {
    if (!m_sprite) {
        return Bounds(GetTransform().Position(), Vector3(0.f));
    }
    Vector3 c[4];
    Corners(c);
    // Starts from a corner because a default box could wrongly take in the world origin.
    Bounds b = Bounds::FromMinMax(c[0], c[0]);
    for (const Vector3& p : c) {
        b.Encapsulate(p);
    }
    return b;
}

const std::shared_ptr<Texture2D>* SpriteRenderer::GeometryTexture() const {
    return m_sprite && m_sprite->Texture() ? &m_sprite->Texture() : nullptr;
}

void SpriteRenderer::BuildGeometry(const ViewInfo&, GeometryBuffer& out) {
    if (!m_sprite) {
        return;
    }
    Vector3 c[4];
    Corners(c);
    const Rect uv = m_sprite->UvRect();
    float u0 = uv.XMin(), u1 = uv.XMax(), v0 = uv.YMin(), v1 = uv.YMax();
    // Flipping swaps texture coordinates, not corners, so the outline, pivot and winding stay the
    // same.
    if (m_flipX) {
        std::swap(u0, u1);
    }
    if (m_flipY) {
        std::swap(v0, v1);
    }
    const uint32_t color = PackColor(m_color);
    out.AddQuad({c[0], {u0, v0}, color}, {c[1], {u1, v0}, color}, {c[2], {u1, v1}, color},
                {c[3], {u0, v1}, color});
}

} // namespace engine
