// The renderer's collect step, headless: what a camera's draw lists hold for a small scene
// (culling, instanced batches, transparent order, the counts the frame reports).
#include "EngineFixture.h"
#include "testing/RenderScene.h"

#include "engine/core/Mesh.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/DrawLists.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

#include <map>
#include <set>

using namespace engine;

namespace {

/// Hands out ids as the GPU cache would: one per live mesh or texture, none for an empty mesh.
class FakeResources final : public IDrawResources {
public:
    // A null mesh and one without triangles both get the empty reference. Otherwise the same mesh
    // object gives the same id on each call, which lets renderers of one mesh fall into one batch.
    MeshRef Mesh(const std::shared_ptr<engine::Mesh>& mesh) override {
        if (!mesh || mesh->triangles.empty()) {
            return {};
        }
        return {nullptr, IdOf(mesh.get())};
    }
    TextureRef Texture(const std::shared_ptr<Texture2D>& texture) override {
        return texture ? TextureRef{nullptr, IdOf(texture.get())} : TextureRef{};
    }

private:
    // The new id is worked out before the insert, so the first asset gets 0 + 1 = 1 and the second
    // 2. For a known address emplace() changes nothing and the stored id is returned. Meshes and
    // textures share one count, so their ids don't collide.
    uint32_t IdOf(const void* asset) {
        auto [it, added] = m_ids.emplace(asset, uint32_t(m_ids.size() + 1));
        return it->second;
    }
    std::map<const void*, uint32_t> m_ids;
};

class DrawListsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // At the origin, looking along +z.
        m_camera = testing_support::AddMainCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, Color::Black());
    }
    // Sets the shared material, so cubes given the same pointer really use one material object.
    // GetMaterial() would make a copy for each renderer. The returned pointer belongs to the
    // cube's object and must not be deleted.
    MeshRenderer* Cube(const Vector3& position, const std::shared_ptr<Material>& material) {
        GameObject* go = CreatePrimitive(PrimitiveType::Cube);
        go->GetTransform().SetPosition(position);
        MeshRenderer* r = go->GetComponent<MeshRenderer>();
        r->SetSharedMaterial(material);
        return r;
    }
    static std::shared_ptr<Material> NewMaterial(Color color, bool transparent = false) {
        auto m = std::make_shared<Material>();
        m->m_color = color;
        m->m_transparent = transparent;
        return m;
    }
    // The counts start from zero on each call, so they describe one pass. The lists are not
    // cleared here: DrawLists::Collect() has to drop the previous pass's items itself, which the
    // culling test checks with its second call.
    void Collect() {
        m_stats = RenderStats{};
        m_lists.Collect(*m_camera, m_resources, m_stats);
    }
    static Color InstanceColor(const InstanceData& instance) {
        return {instance.color[0], instance.color[1], instance.color[2], instance.color[3]};
    }

    Camera* m_camera = nullptr;
    FakeResources m_resources;
    DrawLists m_lists;
    RenderStats m_stats;
};

TEST_F(DrawListsTest, ObjectsBehindTheCameraAreCulledButStillCastShadows) {
    const auto grey = NewMaterial(Color(0.5f, 0.5f, 0.5f));
    MeshRenderer* ahead = Cube({0.f, 0.f, 10.f}, grey);
    MeshRenderer* behind = Cube({0.f, 0.f, -10.f}, grey);
    behind->m_castShadows = false;
    MeshRenderer* behindCasting = Cube({3.f, 0.f, -10.f}, grey);

    Collect();
    ASSERT_EQ(m_lists.opaque.size(), 1u);
    // Items point at the transform's matrix, so comparing addresses tells which renderer an item
    // came from, even where two matrices hold equal values.
    EXPECT_EQ(m_lists.opaque[0].model, &ahead->GetTransform().LocalToWorldMatrix());
    ASSERT_EQ(m_lists.casters.size(), 2u) << "the one ahead and the one behind that casts";
    EXPECT_EQ(m_lists.casters[1].model, &behindCasting->GetTransform().LocalToWorldMatrix());
    EXPECT_EQ(m_stats.renderersDrawn, 1);
    // Both cubes behind the camera count as culled, although one of them is also in the caster
    // list: the count is about the camera's view, not about shadows.
    EXPECT_EQ(m_stats.renderersCulled, 2);

    // Outside the camera's culling mask nothing is collected or counted.
    behindCasting->GetGameObject().SetLayer(5);
    ahead->GetGameObject().SetLayer(5);
    // The mask has each bit set except bit 5, so the two cubes moved to layer 5 drop out before
    // the culling test. The third cube keeps its layer and is the one still counted as culled; it
    // casts no shadow, so the caster list is empty too.
    m_camera->m_cullingMask = LayerMask(~(1u << 5));
    Collect();
    EXPECT_TRUE(m_lists.opaque.empty());
    EXPECT_TRUE(m_lists.casters.empty());
    EXPECT_EQ(m_stats.renderersDrawn, 0);
    EXPECT_EQ(m_stats.renderersCulled, 1);
}

// The five cubes have four different materials, yet three batches are expected. Blue joins the two
// reds because colour is per instance, while flat shading and texture scale each force a batch of
// their own.
TEST_F(DrawListsTest, RenderersOfOneMeshAndMaterialShareOneInstancedBatch) {
    const auto red = NewMaterial(Color(1.f, 0.f, 0.f));
    const auto blue = NewMaterial(Color(0.f, 0.f, 1.f)); // colour goes into the instance, not the batch
    auto flat = NewMaterial(Color(1.f, 0.f, 0.f));
    flat->m_flatShading = true;
    auto tiled = NewMaterial(Color(1.f, 0.f, 0.f));
    tiled->SetMainTextureScale({2.f, 2.f});
    Cube({-2.f, 0.f, 10.f}, red);
    Cube({0.f, 0.f, 10.f}, red);
    Cube({2.f, 0.f, 10.f}, blue);
    Cube({0.f, 2.f, 10.f}, flat);
    Cube({0.f, -2.f, 10.f}, tiled);

    Collect();
    ASSERT_EQ(m_lists.opaque.size(), 5u);
    ASSERT_EQ(m_lists.instances.size(), 5u);
    // A multiset compares the sizes without fixing the order in which the batches come out.
    std::multiset<uint32_t> batchSizes;
    for (const MeshBatch& batch : m_lists.batches) {
        batchSizes.insert(batch.count);
        // A batch is a range, first to first + count - 1, that is valid in both opaque and
        // instances. The two lists must therefore keep the same order, or an object would be drawn
        // with another's colour or matrix.
        for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m_lists.opaque[i].key, m_lists.opaque[batch.first].key);
            EXPECT_EQ(m_lists.opaque[i].material->m_textureScale,
                      m_lists.opaque[batch.first].material->m_textureScale);
            // Each instance carries its own renderer's colour and matrix.
            EXPECT_EQ(InstanceColor(m_lists.instances[i]), m_lists.opaque[i].material->m_color);
            // Element 12 of the flat matrix is the x translation, the same value as column 3, row
            // 0 in glm. The first three cubes are at x = -2, 0 and 2, so mixed-up instances in
            // their batch would show.
            EXPECT_EQ(m_lists.instances[i].model[12], (*m_lists.opaque[i].model)[3][0]);
        }
    }
    EXPECT_EQ(batchSizes, (std::multiset<uint32_t>{1, 1, 3})) << "red, red and blue; flat; tiled";
    EXPECT_EQ(m_stats.renderersDrawn, 5);
}

TEST_F(DrawListsTest, TransparentItemsAreDrawnBackToFrontWithinTheirSortingOrder) {
    const struct {
        float z;
        int32_t sortingOrder;
        Color color;
    } items[] = {
        {4.f, 0, Color(1.f, 0.f, 0.f, 0.5f)}, {12.f, 0, Color(0.f, 1.f, 0.f, 0.5f)},
        {3.f, 1, Color(0.f, 0.f, 1.f, 0.5f)}, // nearest, but a higher sorting order: last
        {8.f, 0, Color(1.f, 1.f, 0.f, 0.5f)}, {20.f, -1, Color(0.f, 1.f, 1.f, 0.5f)},
    };
    for (const auto& item : items) {
        Cube({0.f, 0.f, item.z}, NewMaterial(item.color, true))->m_sortingOrder = item.sortingOrder;
    }
    Cube({0.f, 0.f, 6.f}, NewMaterial(Color::White()));

    Collect();
    // Sorting order comes first, then distance from far to near: order -1 at z = 20, then order 0
    // at 12, 8 and 4, then order 1 at z = 3. That gives items 4, 1, 3, 0, 2.
    const Color expected[] = {items[4].color, items[1].color, items[3].color, items[0].color, items[2].color};
    ASSERT_EQ(m_lists.transparent.size(), 5u);
    ASSERT_EQ(m_lists.opaque.size(), 1u);
    ASSERT_EQ(m_lists.instances.size(), 6u) << "the opaque instance first, then the transparent ones";
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TransparentRef& t = m_lists.transparent[i];
        // The index is used for transparentMeshes below, which is right just for items that are
        // not generated.
        ASSERT_FALSE(t.generated);
        EXPECT_EQ(m_lists.transparentMeshes[t.index].material->m_color, expected[i]);
        // The one opaque cube takes instance 0, so transparent item i is at 1 + i. The instances
        // must follow the sorted order, not the order of creation.
        EXPECT_EQ(InstanceColor(m_lists.instances[1 + i]), expected[i]);
    }
    EXPECT_EQ(m_lists.casters.size(), 1u) << "transparent meshes cast no shadow";
}

} // namespace
