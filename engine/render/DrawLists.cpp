// The collect step: cameras in drawing order, renderers culled against the view and sorted into
// instanced batches and back-to-front transparent items, generated geometry built, lights gathered.
#include "engine/render/DrawLists.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Turns one camera's view into lists ready for drawing. Collect sets the matrices and view data,
// which CollectRenderers needs for culling and distances; SortAndBatch then orders the items and
// fills the instance array, and CollectLights fills the light data. The lists are refilled for
// each camera, and mesh items point at matrices and materials owned elsewhere, so they must be
// used before those change or go away.
constexpr uint32_t kOpaqueFlagLit = 1, kOpaqueFlagFlat = 2, kOpaqueFlagDoubleSided = 4,
                   kOpaqueFlagReceive = 8;
} // namespace

void StoreInstance(InstanceData& out, const Matrix4x4& m, const Color& c) {
    // Copies the matrix as GLM stores it, column after column.
    std::memcpy(out.model, &m[0][0], sizeof out.model);
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
}

// Reserves room up front so that ordinary scenes don't reallocate while collecting. These are not
// limits; the vectors still grow beyond them.
DrawLists::DrawLists() {
    opaque.reserve(4096);
    batches.reserve(256);
    casters.reserve(4096);
    transparentMeshes.reserve(256);
    generated.reserve(256);
    transparent.reserve(512);
    instances.reserve(4096);
    geometry.vertices.reserve(16384);
    geometry.indices.reserve(24576);
}

void DrawLists::CamerasInDrawingOrder(std::vector<Camera*>& cameras) {
    // Works on a copy, so sorting leaves the enabling order of the shared list as it is, and
    // assign reuses the caller's buffer.
    cameras.assign(Camera::AllCameras().begin(), Camera::AllCameras().end());
    // By depth, keeping the order of equal depths: an insertion sort, as stable as std::stable_sort
    // but without the buffer that one allocates on every call (there are only a few cameras).
    for (size_t i = 1; i < cameras.size(); ++i) {
        // The strict comparison keeps ties in place: depths 1, 0, 0 end as the second, third,
        // first camera.
        for (size_t j = i; j > 0 && cameras[j]->m_depth < cameras[j - 1]->m_depth; --j) {
            std::swap(cameras[j], cameras[j - 1]);
        }
    }
}

void DrawLists::Collect(const Camera& camera, IDrawResources& resources, RenderStats& stats) {
    view = camera.WorldToCameraMatrix();
    projection = camera.ProjectionMatrix();
    // The view applies first, then the projection. The frustum is taken from this product, so its
    // planes are in world space like the renderers' bounds.
    viewProjection = projection * view;
    viewInfo.position = camera.GetTransform().Position();
    viewInfo.forward = camera.GetTransform().Forward();
    viewInfo.up = camera.GetTransform().Up();
    viewInfo.right = camera.GetTransform().Right();
    viewInfo.orthographic = camera.m_orthographic;
    CollectRenderers(camera, Frustum::FromMatrix(viewProjection), resources, stats);
    SortAndBatch();
    CollectLights();
}

void DrawLists::CollectRenderers(const Camera& camera, const Frustum& frustum, IDrawResources& resources,
                                 RenderStats& stats) {
    opaque.clear();
    casters.clear();
    transparentMeshes.clear();
    generated.clear();
    transparent.clear();
    geometry.Clear();
    const LayerMask mask = camera.m_cullingMask;
    const Vector3 eye = viewInfo.position;
    for (Renderer* r : Renderer::AllRenderers()) {
        // Renderers on layers the camera leaves out count as neither drawn nor culled.
        if (!mask.Contains(r->GetGameObject().Layer())) {
            continue;
        }
        if (r->GetKind() == Renderer::Kind::Mesh) {
            auto* mr = static_cast<MeshRenderer*>(r);
            const std::shared_ptr<engine::Mesh>* mesh = mr->MeshOrNull();
            const MeshRef gpu = mesh ? resources.Mesh(*mesh) : MeshRef{};
            // Without a mesh or its GPU copy there is nothing to draw, and the renderer isn't
            // counted.
            if (!gpu) {
                continue;
            }
            const Bounds b = mr->GetBounds();
            const bool visible = frustum.Intersects(b);
            // A shadow caster outside the view is kept, because its shadow may still fall inside.
            // It goes into casters only and is counted as culled.
            if (!visible && !mr->m_castShadows) {
                ++stats.renderersCulled;
                continue;
            }
            stats.renderersDrawn += visible ? 1 : 0;
            stats.renderersCulled += visible ? 0 : 1;
            // Keeps a pointer to the transform's matrix instead of copying it; SortAndBatch reads
            // through it later.
            const Matrix4x4* model = &r->GetTransform().LocalToWorldMatrix();
            const float distance = Vec3::Magnitude(b.center - eye);
            // At least one pass, so a renderer without materials is still drawn with the fallback,
            // as is an empty slot. Each further material adds another item for the same mesh.
            const size_t materialCount = std::max<size_t>(1, r->m_materials.size());
            for (size_t m = 0; m < materialCount; ++m) {
                const Material* material = m < r->m_materials.size() && r->m_materials[m]
                                               ? r->m_materials[m].get()
                                               : r->FallbackMaterial().get();
                const TextureRef texture = resources.Texture(material->m_texture);
                MeshItem item{gpu, material, texture, model, b, 0, r->m_receiveShadows};
                if (material->m_transparent) {
                    if (visible) {
                        // The index is taken before the item is pushed, so it names the slot the
                        // item is about to fill.
                        transparent.push_back(
                            {distance, r->m_sortingOrder, false, uint32_t(transparentMeshes.size())});
                        transparentMeshes.push_back(item);
                    }
                    // Leaves before the caster step, so transparent materials cast no shadow.
                    continue;
                }
                const uint32_t flags = (material->m_lit ? kOpaqueFlagLit : 0) |
                                       (material->m_flatShading ? kOpaqueFlagFlat : 0) |
                                       (material->m_doubleSided ? kOpaqueFlagDoubleSided : 0) |
                                       (r->m_receiveShadows ? kOpaqueFlagReceive : 0);
                // Sorting by this key brings together items that can share a draw: mesh id from
                // bit 40, texture id from bit 8, flags below. Mesh 2 with texture 3, lit and
                // receiving shadows (1 + 8), gives 2 << 40 | 0x309. Mesh ids need to fit in the 24
                // bits left, and a new flag must stay below 256.
                item.key = (uint64_t(gpu.id) << 40) | (uint64_t(texture.id) << 8) | flags;
                if (visible) {
                    opaque.push_back(item);
                }
                if (r->m_castShadows) {
                    casters.push_back(item);
                }
            }
            continue;
        }
        const Bounds b = r->GetBounds();
        // Generated geometry adds no casters, so being out of view is enough to skip it.
        if (!frustum.Intersects(b)) {
            ++stats.renderersCulled;
            continue;
        }
        ++stats.renderersDrawn;
        // All generated renderers append to one shared buffer. The sizes before the call mark
        // where this one's indices and vertices begin.
        const uint32_t firstIndex = static_cast<uint32_t>(geometry.indices.size());
        const size_t firstVertex = geometry.vertices.size();
        r->BuildGeometry(viewInfo, geometry);
        // Nothing was built, for instance when there is nothing to show, so no empty draw is
        // listed. It has already been counted as drawn.
        if (geometry.indices.size() == firstIndex) {
            continue;
        }
        const Material& material = r->ResolvedMaterial();
        if (material.m_color != Color::White()) {
            // The material's colour is baked into the vertices so runs with one texture can merge.
            const Color tint = material.m_color;
            // Starts at this renderer's first vertex so that earlier ones aren't tinted again.
            // Colours are packed with red in the lowest byte and alpha in the highest.
            for (size_t v = firstVertex; v < geometry.vertices.size(); ++v) {
                uint32_t& c = geometry.vertices[v].color;
                const Color original{float(c & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f,
                                     float((c >> 16) & 0xFF) / 255.f, float(c >> 24) / 255.f};
                c = PackColor(original * tint);
            }
        }
        const std::shared_ptr<Texture2D>* own = r->GeometryTexture();
        const TextureRef texture = resources.Texture(own ? *own : material.m_texture);
        const Vector4 st(material.m_textureScale, material.m_textureOffset);
        const float distance = Vec3::Magnitude(b.center - eye);
        transparent.push_back({distance, r->m_sortingOrder, true, uint32_t(generated.size())});
        // A renderer's own texture is used with scale 1 and offset 0; the material's tiling
        // applies only to the material's texture.
        generated.push_back({firstIndex, uint32_t(geometry.indices.size()) - firstIndex, texture,
                             own ? Vector4(1.f, 1.f, 0.f, 0.f) : st});
    }
}

void DrawLists::SortAndBatch() {
    std::sort(opaque.begin(), opaque.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.key < b.key; });
    // Sorting order decides first, and distance only within one order, farthest first. Items of
    // order 0 at distances 5 and 20 and one of order 1 at 50 are drawn as 20, 5, 50.
    std::sort(transparent.begin(), transparent.end(), [](const TransparentRef& a, const TransparentRef& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.distance > b.distance;
    });
    // Must follow both sorts: instance i belongs to opaque[i], so a batch's start and count fit
    // both arrays.
    instances.resize(opaque.size());
    for (size_t i = 0; i < opaque.size(); ++i) {
        StoreInstance(instances[i], *opaque[i].model, opaque[i].material->m_color);
    }
    // Transparent meshes follow the opaque ones in drawing order, so the k-th of them, from 0, is
    // at opaque.size() + k. Generated items take no instance and must not be counted.
    for (const TransparentRef& t : transparent) {
        if (!t.generated) {
            const MeshItem& item = transparentMeshes[t.index];
            instances.emplace_back();
            StoreInstance(instances.back(), *item.model, item.material->m_color);
        }
    }
    // One batch per run of one key whose materials also tile their texture alike.
    batches.clear();
    // Each batch holds its first instance and its length: keys A, A, B with equal tiling give (0,
    // 2) and (2, 1). Tiling isn't part of the key, so it is compared here.
    for (size_t i = 0; i < opaque.size();) {
        const MeshItem& first = opaque[i];
        const Material& m = *first.material;
        size_t j = i + 1;
        while (j < opaque.size() && opaque[j].key == first.key &&
               opaque[j].material->m_textureScale == m.m_textureScale &&
               opaque[j].material->m_textureOffset == m.m_textureOffset) {
            ++j;
        }
        batches.push_back({uint32_t(i), uint32_t(j - i)});
        i = j;
    }
}

void DrawLists::CollectLights() {
    lights.sun = Light::FindSun();
    // Values for a scene without a sun: straight down and black, so it adds no light while the
    // direction stays a valid unit vector.
    lights.sunDirection = Vector3(0.f, -1.f, 0.f);
    lights.sunColor = Color::Black();
    if (lights.sun) {
        lights.sunDirection = lights.sun->GetTransform().Forward();
        lights.sunColor = lights.sun->m_color * lights.sun->m_intensity;
    }
    int extras = 0;
    for (const Light* l : Light::AllLights()) {
        // The sun is handled above and must not count twice. Once the slots are full, later lights
        // in the list are dropped, whatever their distance or brightness.
        if (l == lights.sun || extras >= Light::kMaxAdditionalLights) {
            continue;
        }
        const Color c = l->m_color * l->m_intensity;
        if (l->m_type == LightType::Directional) {
            // The fourth component tells the kinds apart: 0 for a direction, 1 for a position. The
            // range travels in the colour's fourth component.
            lights.extraPosition[extras] = Vector4(l->GetTransform().Forward(), 0.f);
        } else {
            lights.extraPosition[extras] = Vector4(l->GetTransform().Position(), 1.f);
        }
        lights.extraColor[extras] = Vector4(c.r, c.g, c.b, l->m_range);
        ++extras;
    }
    // Slots from this count on aren't cleared and may hold an earlier view's lights, so readers
    // must stop here.
    lights.extraCount = extras;
}

} // namespace engine
