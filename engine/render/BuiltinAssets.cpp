// Built-in primitive meshes and default materials.
#include "engine/render/BuiltinAssets.h"

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

// Generates the stock shapes and materials in code, so no model or image is loaded for them. Each
// mesh function starts with NewMesh, adds corners and faces through MeshBuilder, which settles the
// winding from the normals, and ends with Finish; the round shapes go through Revolve. The
// accessors build on first use and keep the result in function-local statics, so callers share one
// instance. Register publishes those instances by path, and CreatePrimitive puts them on a new
// object.
constexpr float kPi = 3.14159265358979f;

/// Builds meshes whose triangles face away from their vertex normals' side, clockwise seen from
/// the front as the engine expects (each triangle's winding is checked against its normals).
class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh) : m_mesh(mesh) {}

    // The three arrays grow together, so the returned index is valid in each of them. Corners that
    // differ in normal or uv need separate vertices.
    uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
        m_mesh.vertices.push_back(p);
        m_mesh.normals.push_back(n);
        m_mesh.uv.push_back(uv);
        return static_cast<uint32_t>(m_mesh.vertices.size() - 1);
    }

    // Callers may give the corners in either order: b and c change places when the cross product
    // of the edges points against the summed corner normals. On the cube's +x face the edges (0,
    // 0, 1) and (0, 1, 1) give (-1, 0, 0) against the normal (1, 0, 0), so that triangle is
    // flipped.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = m_mesh.vertices;
        const Vector3 faceNormal = glm::cross(v[b] - v[a], v[c] - v[a]);
        const Vector3 vertexNormals = m_mesh.normals[a] + m_mesh.normals[b] + m_mesh.normals[c];
        if (glm::dot(faceNormal, vertexNormals) < 0.f) {
            std::swap(b, c);
        }
        m_mesh.triangles.insert(m_mesh.triangles.end(), {a, b, c});
    }

    /// Corners in order around the quad's edge.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        // Both halves share the diagonal from a to c, which is why the corners must go round the
        // edge; a zigzag order would make the halves overlap.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

private:
    // Not owned: the mesh must outlive the builder.
    Mesh& m_mesh;
};

std::shared_ptr<Mesh> NewMesh(const char* path) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetPath(path);
    return mesh;
}

// Comes after the last vertex, because the bounds are worked out from the vertices.
void Finish(Mesh& mesh) {
    mesh.RecalculateBounds();
    mesh.MarkModified();
}

// Makes 24 vertices rather than 8: each face has its own four, since a corner shared by three
// faces could hold only one normal and the edges would shade as if rounded.
std::shared_ptr<Mesh> BuildCube() {
    auto mesh = NewMesh("builtin/Cube");
    MeshBuilder b(*mesh);
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.f, -1.f}) {
            Vector3 n(0.f);
            n[axis] = sign;
            // u and v span the face: z and y for the x faces, x and z for the y faces, x and y for
            // the z faces. The corner order they give turns differently from face to face, which
            // Triangle evens out.
            const Vector3 u = axis == 0 ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
            const Vector3 v = axis == 1 ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
            const Vector3 c = n * 0.5f;
            const uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
            const uint32_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
            const uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
            const uint32_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
            b.Quad(i0, i1, i2, i3);
        }
    }
    Finish(*mesh);
    return mesh;
}

/// A surface of revolution around y: rings of (radius, y, normal) profiles, closed at poles.
struct ProfilePoint {
    // Distance from the y axis; zero marks a pole, where Revolve leaves out the triangles that
    // would collapse.
    float radius;
    float y;
    Vector2 normal; ///< (outwards, up)
    float v;        ///< texture v
};

// Turns each profile point into a ring of vertices and joins it to the ring before. Needs at least
// one segment, as it divides by the count; a profile of one point gives vertices but no triangles.
void Revolve(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments) {
    std::vector<uint32_t> previous, current;
    for (size_t r = 0; r < profile.size(); ++r) {
        const ProfilePoint& p = profile[r];
        current.clear();
        // Runs to segments inclusive: the last vertex lies on the first but has u = 1 instead of
        // 0, so the texture doesn't run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float u = float(s) / float(segments);
            const float a = u * 2.f * kPi;
            const Vector3 dir(std::sin(a), 0.f, std::cos(a));
            const Vector3 pos = dir * p.radius + Vector3(0.f, p.y, 0.f);
            const Vector3 n = Vec3::Normalized(dir * p.normal.x + Vector3(0.f, p.normal.y, 0.f));
            current.push_back(b.Vertex(pos, n, {u, p.v}));
        }
        if (r > 0) {
            for (int s = 0; s < segments; ++s) {
                const uint32_t a0 = previous[size_t(s)], a1 = previous[size_t(s) + 1];
                const uint32_t c0 = current[size_t(s)], c1 = current[size_t(s) + 1];
                // At a pole the ring's vertices coincide, so one triangle of each pair has no
                // area. Testing for above zero, not for equality, also covers the top pole, where
                // the sine of the rounded pi comes out slightly negative.
                if (profile[r - 1].radius > 0.f) {
                    b.Triangle(a0, a1, c1);
                }
                if (p.radius > 0.f) {
                    b.Triangle(a0, c1, c0);
                }
            }
        }
        previous.swap(current);
    }
}

// 17 rings of 25 vertices. The sine and negative cosine of the polar angle form a unit normal, and
// half of it is the position: at r = 4 the angle is 45 degrees, the normal about (0.707, -0.707)
// and the point about (0.354, -0.354).
std::shared_ptr<Mesh> BuildSphere() {
    auto mesh = NewMesh("builtin/Sphere");
    MeshBuilder b(*mesh);
    constexpr int kRings = 16;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= kRings; ++r) {
        const float t = float(r) / float(kRings);
        const float polar = t * kPi; // from the bottom pole to the top
        const float y = -std::cos(polar);
        const float radius = std::sin(polar);
        profile.push_back({radius * 0.5f, y * 0.5f, {radius, y}, t});
    }
    Revolve(b, profile, 24);
    Finish(*mesh);
    return mesh;
}

std::shared_ptr<Mesh> BuildCapsule() {
    auto mesh = NewMesh("builtin/Capsule");
    MeshBuilder b(*mesh);
    constexpr int kCapRings = 8;
    std::vector<ProfilePoint> profile;
    // Each hemisphere has its own equator ring, at y = -0.5 and y = 0.5. Revolve joins these two
    // like any neighbours, and that band is the capsule's straight side.
    for (float centre : {-0.5f, 0.5f}) { // the bottom hemisphere, then the top one
        const float firstPolar = centre < 0.f ? 0.f : kPi * 0.5f;
        for (int r = 0; r <= kCapRings; ++r) {
            const float polar = firstPolar + float(r) / float(kCapRings) * kPi * 0.5f;
            const float y = -std::cos(polar), radius = std::sin(polar);
            const float py = centre + y * 0.5f;
            // Texture v follows height, not arc length: the bottom cap takes 0 to 0.25, the side
            // 0.25 to 0.75 and the top cap the rest.
            profile.push_back({radius * 0.5f, py, {radius, y}, (py + 1.f) * 0.5f});
        }
    }
    Revolve(b, profile, 24);
    Finish(*mesh);
    return mesh;
}

std::shared_ptr<Mesh> BuildCylinder() {
    auto mesh = NewMesh("builtin/Cylinder");
    MeshBuilder b(*mesh);
    constexpr int kSegments = 24;
    Revolve(b, {{0.5f, -1.f, {1.f, 0.f}, 0.f}, {0.5f, 1.f, {1.f, 0.f}, 1.f}}, kSegments);
    // The same rim order serves both caps although they face opposite ways, because Triangle turns
    // each one to its normal.
    for (float sign : {-1.f, 1.f}) { // caps with their own normals (sharp rims)
        const Vector3 n(0.f, sign, 0.f);
        const uint32_t centre = b.Vertex({0.f, sign, 0.f}, n, {0.5f, 0.5f});
        std::array<uint32_t, kSegments + 1> rim{};
        for (int s = 0; s <= kSegments; ++s) {
            const float a = float(s) / float(kSegments) * 2.f * kPi;
            rim[size_t(s)] = b.Vertex({std::sin(a) * 0.5f, sign, std::cos(a) * 0.5f}, n,
                                      {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
        }
        for (int s = 0; s < kSegments; ++s) {
            b.Triangle(centre, rim[size_t(s)], rim[size_t(s) + 1]);
        }
    }
    Finish(*mesh);
    return mesh;
}

// 121 vertices in rows along x, so the one at (x, z) has index z * 11 + x. The faces below rely on
// that order: the cell x = 2, z = 1 uses 13, 14, 25 and 24.
std::shared_ptr<Mesh> BuildPlane() {
    auto mesh = NewMesh("builtin/Plane");
    MeshBuilder b(*mesh);
    constexpr int kCells = 10;
    for (int z = 0; z <= kCells; ++z) {
        for (int x = 0; x <= kCells; ++x) {
            b.Vertex({float(x) - 5.f, 0.f, float(z) - 5.f}, Vec3::kUp,
                     {float(x) / kCells, float(z) / kCells});
        }
    }
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            const uint32_t i = uint32_t(z * (kCells + 1) + x);
            b.Quad(i, i + 1, i + kCells + 2, i + kCells + 1);
        }
    }
    Finish(*mesh);
    return mesh;
}

std::shared_ptr<Mesh> BuildQuad() {
    auto mesh = NewMesh("builtin/Quad");
    MeshBuilder b(*mesh);
    const Vector3 n = Vec3::kBack;
    const uint32_t i0 = b.Vertex({-0.5f, -0.5f, 0.f}, n, {0, 0});
    const uint32_t i1 = b.Vertex({0.5f, -0.5f, 0.f}, n, {1, 0});
    const uint32_t i2 = b.Vertex({0.5f, 0.5f, 0.f}, n, {1, 1});
    const uint32_t i3 = b.Vertex({-0.5f, 0.5f, 0.f}, n, {0, 1});
    b.Quad(i0, i1, i2, i3);
    Finish(*mesh);
    return mesh;
}

std::shared_ptr<Material> NewMaterial(const char* path, bool lit, bool transparent) {
    auto m = std::make_shared<Material>();
    m->SetPath(path);
    m->m_lit = lit;
    m->m_transparent = transparent;
    return m;
}

std::shared_ptr<Texture2D> BuildParticleTexture() {
    constexpr int kSize = 64;
    auto t = std::make_shared<Texture2D>(kSize, kSize);
    t->SetPath("builtin/Default-Particle-Texture");
    t->wrapMode = TextureWrapMode::Clamp;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Samples at pixel centres, mapped to -1..1, so the spot is symmetrical: x = 0 gives
            // -0.984 and x = 63 gives 0.984.
            const float dx = (float(x) + 0.5f) / kSize * 2.f - 1.f;
            const float dy = (float(y) + 0.5f) / kSize * 2.f - 1.f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = Mathf::Clamp01(1.f - d);
            // Smoothstep fade: alpha is 1 at the centre, 0.5 halfway out and 0 from radius 1 on,
            // corners included. The colour stays white even where alpha is 0, so filtering brings
            // in no dark fringe.
            t->SetPixel(x, y, {1.f, 1.f, 1.f, a * a * (3.f - 2.f * a)});
        }
    }
    t->Apply();
    return t;
}

} // namespace

// The first call builds all six meshes. Their order in the array must match the values of
// PrimitiveType, which index it.
const std::shared_ptr<Mesh>& BuiltinAssets::PrimitiveMesh(PrimitiveType type) {
    static const std::array<std::shared_ptr<Mesh>, 6> meshes = {
        BuildSphere(), BuildCapsule(), BuildCylinder(), BuildCube(), BuildPlane(), BuildQuad()};
    const int index = static_cast<int>(type);
    // A value outside the enum, such as one cast from bad data, falls back to 3, the cube.
    return meshes[static_cast<size_t>(index >= 0 && index < 6 ? index : 3)];
}

const std::shared_ptr<Material>& BuiltinAssets::DefaultMaterial() {
    static const std::shared_ptr<Material> m = NewMaterial("builtin/Default-Material", true, false);
    return m;
}

const std::shared_ptr<Material>& BuiltinAssets::SpriteMaterial() {
    static const std::shared_ptr<Material> m = NewMaterial("builtin/Sprites-Default", false, true);
    return m;
}

const std::shared_ptr<Material>& BuiltinAssets::ParticleMaterial() {
    // The lambda attaches the texture before the static is set, so no caller sees the material
    // without it.
    static const std::shared_ptr<Material> m = [] {
        auto material = NewMaterial("builtin/Default-Particle", false, true);
        material->m_texture = BuildParticleTexture();
        return material;
    }();
    return m;
}

const std::shared_ptr<Texture2D>& BuiltinAssets::WhiteTexture() {
    static const std::shared_ptr<Texture2D> t = [] {
        auto texture = std::make_shared<Texture2D>(1, 1);
        texture->SetPath("builtin/White");
        texture->Fill(Color::White());
        // Set before Apply; a single pixel has no smaller levels to make.
        texture->mipmaps = false;
        texture->Apply();
        return texture;
    }();
    return t;
}

void BuiltinAssets::Register() {
    for (int i = 0; i < 6; ++i) {
        const std::shared_ptr<Mesh>& mesh = PrimitiveMesh(static_cast<PrimitiveType>(i));
        Assets::Register(mesh->Path(), mesh);
    }
    // Lists pointers to the statics, as an initializer list of shared pointers would copy each
    // one.
    for (const std::shared_ptr<Material>* material :
         {&DefaultMaterial(), &SpriteMaterial(), &ParticleMaterial()}) {
        Assets::Register((*material)->Path(), *material);
    }
}

GameObject* CreatePrimitive(PrimitiveType type) {
    static const char* const kNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    const int index = static_cast<int>(type);
    // Uses the same fallback as PrimitiveMesh, so an unknown type gets both the name and the mesh
    // of a cube. The two must change together.
    GameObject* go = GameObject::Create(kNames[index >= 0 && index < 6 ? index : 3]);
    go->AddComponent<MeshFilter>()->SetSharedMesh(BuiltinAssets::PrimitiveMesh(type));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(BuiltinAssets::DefaultMaterial());
    return go;
}

} // namespace engine
