// Rendering components as data (no GL): materials shared and copied, built-in meshes, render
// settings, particles, trails, lines and image loading.
#include "testing/AssetOrNull.h"
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Mesh.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>

using namespace engine;

namespace {

using RenderComponentTest = testing_support::EngineFixture;

// Two renderers share one material so that the test can tell a copy from the original: changing
// the first one's own copy must leave both the shared material and the second renderer as they
// were.
TEST_F(RenderComponentTest, MaterialOfARendererIsItsOwnCopySharedMaterialIsNot) {
    auto shared = std::make_shared<Material>();
    shared->SetPath("materials/Red.json");
    shared->m_color = Color(1.f, 0.f, 0.f);
    GameObject* a = CreatePrimitive(PrimitiveType::Cube);
    GameObject* b = CreatePrimitive(PrimitiveType::Cube);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);

    std::shared_ptr<Material> own = ra->GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra->GetMaterial(), own) << "one copy, made on the first call";
    // The copy's name is the file name from the path, without folder and extension, plus a suffix:
    // "materials/Red.json" gives "Red (Instance)".
    EXPECT_EQ(own->Name(), "Red (Instance)");
    own->SetColor(Color(0.f, 0.f, 1.f));
    EXPECT_EQ(shared->m_color, Color(1.f, 0.f, 0.f));
    EXPECT_EQ(rb->SharedMaterial(), shared);

    // Assigning a material uses it as it is; the next GetMaterial() call copies it again.
    ra->SetSharedMaterial(shared);
    EXPECT_EQ(ra->SharedMaterial(), shared);
    // The copy made earlier was dropped by the assignment, so the renderer can't go on editing it
    // by accident.
    EXPECT_NE(ra->GetMaterial(), shared);

    // Without any material, GetMaterial() copies the default one.
    GameObject* c = GameObject::Create("c");
    auto* rc = c->AddComponent<MeshRenderer>();
    EXPECT_EQ(rc->SharedMaterial(), nullptr);
    EXPECT_TRUE(rc->GetMaterial()->m_lit);
    // The renderer gets a copy here too. Handing out the default material itself would let one
    // object's change recolour everything that uses it.
    EXPECT_NE(rc->GetMaterial(), BuiltinAssets::DefaultMaterial());
}

// The names reach the same fields as the plain getters: what is set under "_Color" comes back from
// GetColor(). An unknown name is no error; it leaves a warning in the log.
TEST_F(RenderComponentTest, MaterialPropertiesByShaderName) {
    Material m;
    m.SetColor("_Color", Color(0.5f, 0.5f, 0.5f));
    m.SetTextureOffset("_MainTex", {0.25f, 2.f});
    EXPECT_EQ(m.GetColor(), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(m.MainTextureOffset(), Vector2(0.25f, 2.f));
    m.SetColor("_Glow", Color::White());
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "no property _Glow"));
}

// Works like a renderer's material: the first GetMesh() makes the copy and later calls return the
// same one. Other objects on the built-in cube keep its shape when one object edits its mesh.
TEST_F(RenderComponentTest, MeshFilterMeshIsACopyOnFirstUse) {
    GameObject* go = CreatePrimitive(PrimitiveType::Cube);
    auto* filter = go->GetComponent<MeshFilter>();
    const std::shared_ptr<Mesh> shared = filter->SharedMesh();
    std::shared_ptr<Mesh> own = filter->GetMesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(filter->GetMesh(), own);
    own->vertices[0] = Vector3(5.f, 5.f, 5.f);
    // The vertices are written directly, so the mesh has to be told that they changed before
    // anything derived from them, such as the bounds, is read again.
    own->MarkModified();
    EXPECT_NE(shared->vertices[0], Vector3(5.f, 5.f, 5.f));
    // The renderer's bounds follow the edited copy.
    EXPECT_NEAR(go->GetComponent<MeshRenderer>()->GetBounds().Max().x, 5.f, 1e-5f);
}

// Triangle counts are checked where the shape fixes them: a cube has 6 faces × 2 = 12 and a quad
// 2. The round shapes carry 0, so their level of detail can change without breaking the test.
TEST_F(RenderComponentTest, BuiltinMeshesHaveTheirSizesAndFaceOutwards) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
        size_t triangles; // 0: not checked
    } cases[] = {
        {PrimitiveType::Cube, {1.f, 1.f, 1.f}, 12},     {PrimitiveType::Sphere, {1.f, 1.f, 1.f}, 0},
        {PrimitiveType::Capsule, {1.f, 2.f, 1.f}, 0},   {PrimitiveType::Cylinder, {1.f, 2.f, 1.f}, 0},
        {PrimitiveType::Plane, {10.f, 0.f, 10.f}, 200}, {PrimitiveType::Quad, {1.f, 1.f, 0.f}, 2}};
    for (const Case& c : cases) {
        const Mesh& mesh = *BuiltinAssets::PrimitiveMesh(c.type);
        const Vector3 size = mesh.GetBounds().Size();
        EXPECT_NEAR(size.x, c.size.x, 1e-4f) << int(c.type);
        EXPECT_NEAR(size.y, c.size.y, 1e-4f) << int(c.type);
        EXPECT_NEAR(size.z, c.size.z, 1e-4f) << int(c.type);
        if (c.triangles) {
            EXPECT_EQ(mesh.triangles.size() / 3, c.triangles) << int(c.type);
        }
        // The loop below indexes normals with vertex indices, so the sizes must match before it
        // runs. ASSERT stops the test here; EXPECT would go on and read past the end.
        ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
        ASSERT_EQ(mesh.uv.size(), mesh.vertices.size());
        // Clockwise seen from the front: (b - a) × (c - a) agrees with the normals.
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const uint32_t i0 = mesh.triangles[t], i1 = mesh.triangles[t + 1], i2 = mesh.triangles[t + 2];
            const Vector3 face =
                glm::cross(mesh.vertices[i1] - mesh.vertices[i0], mesh.vertices[i2] - mesh.vertices[i0]);
            // The three normals are added so that smooth shapes are judged by their average
            // direction. Zero passes, so a triangle without area is accepted; a triangle wound the
            // wrong way gives a negative value.
            ASSERT_GE(glm::dot(face, mesh.normals[i0] + mesh.normals[i1] + mesh.normals[i2]), 0.f)
                << "primitive " << int(c.type) << " triangle " << t / 3;
        }
    }
    // 6 faces × 4 corners: each corner position appears three times, because every face needs its
    // own flat normal there. Sharing them would leave 8 vertices and rounded shading.
    EXPECT_EQ(BuiltinAssets::PrimitiveMesh(PrimitiveType::Cube)->vertices.size(), 24u);
    EXPECT_EQ(BuiltinAssets::PrimitiveMesh(PrimitiveType::Quad)->normals[0], Vec3::kBack);
}

TEST_F(RenderComponentTest, BuiltinAssetsAreRegisteredUnderTheirPaths) {
    RegisterRenderTypes();
    // Pointers are compared, not contents: loading by path must give the very object that the code
    // gets from BuiltinAssets, not a second mesh with the same shape.
    EXPECT_EQ(testing_support::AssetOrNull(Assets::Load<Mesh>("builtin/Cube")),
              BuiltinAssets::PrimitiveMesh(PrimitiveType::Cube));
    EXPECT_EQ(testing_support::AssetOrNull(Assets::Load<Mesh>("builtin/Cylinder")),
              BuiltinAssets::PrimitiveMesh(PrimitiveType::Cylinder));
    EXPECT_EQ(testing_support::AssetOrNull(Assets::Load<Material>("builtin/Default-Material")),
              BuiltinAssets::DefaultMaterial());
    EXPECT_NE(TypeRegistry::Find("ParticleSystem"), nullptr);
    EXPECT_NE(TypeRegistry::Find("Material"), nullptr);
}

// The factor is the share of the object's own colour that remains: 1 is no fog, 0 is fog alone.
// Linear at 10 gives (25 - 10) / (25 - 5) = 0.75. At 0 the same formula gives 1.25 and at 50 it
// gives -1.25, so the result must be clamped to 0..1.
TEST(RenderSettingsTest, FogFactorsByMode) {
    RenderSettings s;
    s.fog = true;
    struct Case {
        FogMode mode;
        float distance;
        float expected;
    } cases[] = {{FogMode::Linear, 0.f, 1.f},
                 {FogMode::Linear, 10.f, 0.75f},
                 {FogMode::Linear, 50.f, 0.f},
                 {FogMode::Exponential, 10.f, std::exp(-0.5f)},
                 {FogMode::ExponentialSquared, 10.f, std::exp(-0.25f)}};
    s.fogStartDistance = 5.f;
    s.fogEndDistance = 25.f;
    // At distance 10 the product is 0.05 × 10 = 0.5. Exponential uses it as it is, exp(-0.5); the
    // squared mode uses 0.5² = 0.25.
    s.fogDensity = 0.05f;
    for (const Case& c : cases) {
        s.fogMode = c.mode;
        EXPECT_NEAR(s.FogFactor(c.distance), c.expected, 1e-5f) << int(c.mode) << " at " << c.distance;
    }
    s.fog = false;
    // With fog off the distance no longer matters, even far beyond the end distance.
    EXPECT_EQ(s.FogFactor(1000.f), 1.f);
}

TEST(RenderSettingsTest, AmbientModesResolveToSkyEquatorAndGround) {
    RenderSettings s;
    s.ambientSkyColor = Color(0.4f, 0.4f, 0.4f);
    s.ambientEquatorColor = Color(0.2f, 0.2f, 0.2f);
    s.ambientGroundColor = Color(0.1f, 0.1f, 0.1f);
    s.ambientIntensity = 0.5f;
    Color sky, equator, ground;
    s.ambientMode = AmbientMode::Flat;
    s.ResolveAmbient(sky, equator, ground);
    // In flat mode the sky colour also fills the ground, and the ground's own colour is ignored.
    // The match is exact, so the intensity of 0.5 is not applied in this mode.
    EXPECT_EQ(ground, s.ambientSkyColor);
    s.ambientMode = AmbientMode::Trilight;
    s.ResolveAmbient(sky, equator, ground);
    EXPECT_EQ(equator, s.ambientEquatorColor);
    s.ambientMode = AmbientMode::Skybox; // no sky material: the three colours, scaled by the intensity
    s.ResolveAmbient(sky, equator, ground);
    // 0.4 × 0.5 = 0.2: the intensity counts in skybox mode.
    EXPECT_NEAR(sky.r, 0.2f, 1e-6f);
    s.skybox = std::make_shared<Material>();
    s.skybox->m_color = Color(0.f, 0.f, 1.f);
    s.ResolveAmbient(sky, equator, ground);
    // With a sky material its colour replaces the three colours: blue 1 × 0.5 = 0.5. Alpha is left
    // out of the scaling and stays 1.
    EXPECT_NEAR(sky.b, 0.5f, 1e-6f);
    EXPECT_EQ(sky.a, 1.f);
}

class ParticleSystemTest : public testing_support::EngineFixture {
protected:
    // The object is inactive while the fields are set, because the system starts playing when it
    // wakes. Adding the component to an active object would start it with the default values. The
    // fixed seed makes runs repeatable, and a cycle lasts 1 s.
    ParticleSystem* Make(bool loop, float rate, std::vector<ParticleBurst> bursts) {
        GameObject* go = GameObject::Create("Particles");
        go->SetActive(false);
        ParticleSystem* ps = go->AddComponent<ParticleSystem>();
        ps->m_loop = loop;
        ps->m_duration = 1.f;
        ps->m_rateOverTime = rate;
        ps->m_bursts = std::move(bursts);
        ps->m_startLifetime = MinMaxFloat(0.5f);
        ps->m_randomSeed = 7;
        go->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleSystemTest, BurstsRateLifetimeAndEndOfANonLoopingSystem) {
    // 0.35 s lives, one particle per 0.1 s frame from the rate, 30 at 0 s, 5 at 0.55 s and 0.65 s.
    ParticleSystem* ps =
        Make(false, 10.f, {ParticleBurst{0.f, 30, 1, 0.f}, ParticleBurst{0.55f, 5, 2, 0.1f}});
    ps->m_startLifetime = MinMaxFloat(0.35f);
    EXPECT_TRUE(ps->IsPlaying()) << "play on awake";
    // Frame 1 has the burst of 30 and one from the rate. By frame 4 the burst is 0.4 s old and
    // gone, which leaves the 4 rate particles of frames 1 to 4; from then on one dies for each new
    // one. Frames 6 and 7 pass 0.55 s and 0.65 s and add 5 each: 4 + 5 = 9, then 14.
    const int expected[] = {31, 32, 33, 4, 4, 9, 14};
    for (int frame = 0; frame < 7; ++frame) {
        Frames(1, 0.1);
        EXPECT_EQ(ps->ParticleCount(), expected[frame]) << "after frame " << frame + 1;
    }
    Frames(3, 0.1); // the 1 s cycle is over: emission stops, particles live on
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsAlive());
    // Playing lasts longer than emitting: it ends when the last particle has died, here within the
    // next 0.4 s, as a life is 0.35 s.
    EXPECT_TRUE(ps->IsPlaying());
    Frames(4, 0.1);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleSystemTest, LoopingKeepsEmittingAndStopLetsParticlesDie) {
    ParticleSystem* ps = Make(true, 20.f, {ParticleBurst{0.f, 10, 1, 0.f}});
    Frames(60, 0.05); // three cycles
    EXPECT_TRUE(ps->IsEmitting());
    // The rate alone keeps about 20 × 0.5 = 10 particles alive, and the first burst died long ago.
    // More than that needs a new burst.
    EXPECT_GT(ps->ParticleCount(), 10) << "each cycle fires its burst again";
    ps->Stop();
    EXPECT_TRUE(ps->IsAlive());
    // 11 × 0.05 = 0.55 s, just over the 0.5 s life, so even a particle born right before Stop() is
    // gone.
    Frames(11, 0.05);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    ps->Pause();
    const int before = ps->ParticleCount();
    // Half a second would be enough to change the count through emission or ageing, so an equal
    // count shows that the pause holds both back.
    Frames(10, 0.05);
    EXPECT_EQ(ps->ParticleCount(), before);
}

// Rate 0 and no bursts leave Emit() as the one source, so the geometry is a single quad. Its start
// speed of 0 keeps movement out of the picture.
TEST_F(ParticleSystemTest, SizeAndColourOverLifetimeShapeTheQuads) {
    ParticleSystem* ps = Make(false, 0.f, {});
    ps->m_startSize = MinMaxFloat(2.f);
    ps->m_startSpeed = MinMaxFloat(0.f);
    ps->m_sizeOverLifetime = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
    // The later key comes first on purpose: the gradient must not depend on the order of its keys.
    // Alpha fades from 1 at birth to 0 at death.
    ps->m_colorOverLifetime.alphaKeys = {{1.f, 0.f}, {0.f, 1.f}};
    ps->Emit(1);
    Frames(1, 0.25); // half of its 0.5 s life
    GeometryBuffer g;
    ViewInfo view;
    ps->BuildGeometry(view, g);
    ASSERT_EQ(g.vertices.size(), 4u);
    // Start size 2 × curve value 0.5 at half life = an edge of 1.
    EXPECT_NEAR(Vec3::Magnitude(g.vertices[1].position - g.vertices[0].position), 1.f, 1e-4f);
    // Alpha is in the top byte of the packed colour. Half of 255 is 127.5, so the tolerance of 1
    // allows rounding either way.
    EXPECT_NEAR(float(g.vertices[0].color >> 24), 128.f, 1.f);
}

TEST_F(RenderComponentTest, TrailDropsPointsAsItMovesAndAgesThemOut) {
    GameObject* go = GameObject::Create("Trail");
    TrailRenderer* trail = go->AddComponent<TrailRenderer>();
    trail->m_time = 0.45f;
    trail->m_minVertexDistance = 0.5f;
    for (int i = 0; i < 10; ++i) {
        go->GetTransform().SetPosition({float(i) * 0.25f, 0.f, 0.f});
        Frames(1, 0.1);
    }
    // A point every 0.5 units (every other frame), and only those of the last 0.45 s remain.
    EXPECT_EQ(trail->PositionCount(), 2);
    // Points were dropped at x = 0, 0.5, 1, 1.5 and 2. At the end the one at 1 is 0.5 s old and
    // gone, while those at 1.5 and 2 are 0.3 s and 0.1 s old. Index 0 is the oldest point left.
    EXPECT_NEAR(trail->GetPosition(0).x, 1.5f, 1e-5f);
    GeometryBuffer g;
    trail->BuildGeometry(ViewInfo{}, g);
    EXPECT_EQ(g.vertices.size(), 2u * 3u) << "two points and the moving head, two vertices each";
    Frames(10, 0.1);
    EXPECT_EQ(trail->PositionCount(), 1) << "standing still: only the point dropped at rest";
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(RenderComponentTest, LineStripHasTwoVerticesPerPointAndBlendsWidth) {
    GameObject* go = GameObject::Create("Line");
    LineRenderer* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(0, {0.f, 0.f, 0.f});
    line->SetPosition(1, {1.f, 0.f, 0.f});
    line->SetPosition(2, {2.f, 0.f, 0.f});
    // The count of 3 fixes the valid indices as 0 to 2. Writing outside them must not grow the
    // line, which the vertex count below confirms, and reading outside them gives a zero vector.
    line->SetPosition(9, {5.f, 5.f, 5.f}); // ignored
    line->SetWidth(1.f, 0.f);
    GeometryBuffer g;
    ViewInfo view;
    view.position = {1.f, 0.f, -10.f};
    line->BuildGeometry(view, g);
    ASSERT_EQ(g.vertices.size(), 6u);
    // Three points make 2 segments, each a quad of 2 triangles: 2 × 2 × 3 = 12 indices.
    // Neighbouring segments share the pair of vertices at their common point.
    EXPECT_EQ(g.indices.size(), 12u);
    // Each point's two vertices lie side by side, as far apart as the width there: 1 at the start,
    // and 0 at the end, where the strip closes to a tip.
    EXPECT_NEAR(Vec3::Magnitude(g.vertices[1].position - g.vertices[0].position), 1.f, 1e-4f);
    EXPECT_NEAR(Vec3::Magnitude(g.vertices[5].position - g.vertices[4].position), 0.f, 1e-4f);
    EXPECT_EQ(line->GetPosition(9), Vector3(0.f));
}

TEST_F(RenderComponentTest, SpriteQuadIsSizedByPixelsPerUnitAroundThePivot) {
    auto texture = std::make_shared<Texture2D>(64, 32);
    // 32 pixels at 16 pixels per unit make 2 units. The pivot (0, 0) is the lower left corner, so
    // the sprite grows right and up from its position: from 1 to 3 on both axes.
    auto sprite = Sprite::Create(texture, Rect{0.f, 0.f, 32.f, 32.f}, {0.f, 0.f}, 16.f);
    GameObject* go = GameObject::Create("Sprite");
    go->GetTransform().SetPosition({1.f, 1.f, 0.f});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    const Bounds b = r->GetBounds();
    EXPECT_NEAR(b.Min().x, 1.f, 1e-5f);
    EXPECT_NEAR(b.Max().x, 3.f, 1e-5f);
    EXPECT_NEAR(b.Max().y, 3.f, 1e-5f);
    GeometryBuffer g;
    r->BuildGeometry(ViewInfo{}, g);
    ASSERT_EQ(g.vertices.size(), 4u);
    // The sprite uses the left 32 of the texture's 64 pixels, so its right edge is at u = 0.5 and
    // not at 1.
    EXPECT_NEAR(g.vertices[2].uv.x, 0.5f, 1e-6f);
}

class ImageLoadingTest : public testing_support::EngineFixture {
protected:
    // Each test loads from its own scratch folder, so file names are relative to that root. The
    // types are registered here, before any test loads an image.
    void SetUp() override {
        EngineFixture::SetUp();
        Assets::SetRoot(m_dir.string());
        RegisterRenderTypes();
    }
    void TearDown() override {
        // The cache is reached through static calls and is not part of the fixture, so it is
        // emptied here. Otherwise a later test could get an image from a folder that no longer
        // exists.
        Assets::ClearCache();
        EngineFixture::TearDown();
    }
    testing_support::ScratchDir m_dir{"holdrun-images"};
};

TEST_F(ImageLoadingTest, PngLoadsAsASpriteOrATextureBottomRowFirst) {
    // 2 × 2: top row red, green; bottom row blue, white (files store the top row first).
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The last argument is the length of a row in bytes: 2 pixels × 4 channels = 8.
    ASSERT_TRUE(stbi_write_png((m_dir / "icon.png").c_str(), 2, 2, 4, pixels, 8));
    ASSERT_TRUE(stbi_write_png((m_dir / "wall.tex.png").c_str(), 2, 2, 4, pixels, 8));
    auto sprite = testing_support::AssetOrNull(Assets::Load<Sprite>("icon.png"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetRect().width, 2.f);
    // Pixel (0, 0) is the bottom left, so it is the file's third pixel, blue; (1, 1) is the top
    // right, green. Without the flip on loading these would be red and white.
    EXPECT_EQ(sprite->Texture()->GetPixel(0, 0), Color(0.f, 0.f, 1.f));
    EXPECT_EQ(sprite->Texture()->GetPixel(1, 1), Color(0.f, 1.f, 0.f));
    auto texture = testing_support::AssetOrNull(Assets::Load<Texture2D>("wall.tex.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPixel(1, 0), Color::White());
}

TEST_F(ImageLoadingTest, BrokenImageIsAContentErrorNotACrash) {
    std::FILE* f = std::fopen((m_dir / "broken.png").c_str(), "wb");
    std::fputs("not a png at all", f);
    std::fclose(f);
    EXPECT_EQ(testing_support::AssetOrNull(Assets::Load<Sprite>("broken.png")), nullptr);
    const std::vector<ContentError> errors = Assets::TakeErrors();
    // One failed load must leave exactly one error. The check is an ASSERT because the next lines
    // read errors[0].
    ASSERT_EQ(errors.size(), 1u);
    // The error names the file as it was asked for, relative to the root, without the scratch
    // folder's path.
    EXPECT_EQ(errors[0].file, "broken.png");
    EXPECT_NE(errors[0].message.find("not a PNG or JPEG image"), std::string::npos);
}

} // namespace
