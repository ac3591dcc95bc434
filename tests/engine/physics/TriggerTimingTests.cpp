// Trigger enter and exit timing against exact geometry: a kinematic body is moved through a static
// trigger in small steps, and after every step its trigger state must match the overlap the test
// computes itself (boxes, spheres, capsules and convex meshes, turned and tilted), with the trigger
// fixed or carried by the moving body.
#include "PhysicsTestScene.h"

#include "engine/core/Mesh.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace engine;
using namespace physics_test;

namespace {

/// CapsuleZ lies along its object's z axis, the others along y.
enum class Shape { Box, Sphere, Capsule, CapsuleZ, Mesh };

/// A shape as a core (a point, a segment or a box) grown by a radius, in world space.
struct Core {
    bool box = false;
    Vector3 p0{0.f};
    Vector3 p1{0.f};
    float radius = 0.f;
    Vector3 centre{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    Vector3 half{0.f};
};

/// The sizes used for every shape: a box (and a box-shaped mesh) of half extents (1, 0.75, 0.5) when
/// fixed, (0.3, 0.3, 0.3) when moving; spheres and capsules as below.
Core MakeCore(Shape shape, bool fixed, const Vector3& position, const Quaternion& rotation) {
    Core c;
    c.centre = position;
    c.rotation = rotation;
    switch (shape) {
    case Shape::Box:
    case Shape::Mesh:
        c.box = true;
        c.half = fixed ? Vector3(1.f, 0.75f, 0.5f) : Vector3(0.3f);
        break;
    case Shape::Sphere:
        c.p0 = c.p1 = position;
        c.radius = fixed ? 0.8f : 0.35f;
        break;
    case Shape::Capsule:
    case Shape::CapsuleZ: {
        // Fixed: radius 0.5, height 2; moving: the runner's radius 0.4, height 1.8.
        c.radius = fixed ? 0.5f : 0.4f;
        const float halfCore = (fixed ? 1.f : 0.9f) - c.radius;
        const Vector3 axis = shape == Shape::CapsuleZ ? Vector3(0, 0, halfCore) : Vector3(0, halfCore, 0);
        c.p0 = position - rotation * axis;
        c.p1 = position + rotation * axis;
        break;
    }
    }
    return c;
}

float PointSegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 d = b - a;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + d * t));
}

float PointBoxDistance(const Vector3& p, const Core& box) {
    const Vector3 local = glm::inverse(box.rotation) * (p - box.centre);
    const Vector3 outside = glm::max(glm::abs(local) - box.half, Vector3(0.f));
    return glm::length(outside);
}

/// The smallest value of a convex function of t on [0, 1], by ternary search.
template <class F> float MinimumOver01(F&& f) {
    float lo = 0.f;
    float hi = 1.f;
    for (int i = 0; i < 80; ++i) {
        const float m1 = lo + (hi - lo) / 3.f;
        const float m2 = hi - (hi - lo) / 3.f;
        (f(m1) < f(m2) ? hi : lo) = f(m1) < f(m2) ? m2 : m1;
    }
    return std::min({f(0.f), f(1.f), f(0.5f * (lo + hi))});
}

/// A lower bound of the gap between two boxes, exact when they overlap or are apart along one of
/// the 15 separating axes: the largest gap along those axes.
float BoxBoxGap(const Core& a, const Core& b) {
    const glm::mat3 ra = glm::mat3_cast(a.rotation);
    const glm::mat3 rb = glm::mat3_cast(b.rotation);
    std::vector<Vector3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(ra[i]);
        axes.push_back(rb[i]);
        for (int j = 0; j < 3; ++j) {
            const Vector3 cross = glm::cross(ra[i], rb[j]);
            if (glm::length(cross) > 1e-4f) {
                axes.push_back(glm::normalize(cross));
            }
        }
    }
    float gap = -1e9f;
    for (const Vector3& axis : axes) {
        float extentA = 0.f;
        float extentB = 0.f;
        for (int i = 0; i < 3; ++i) {
            extentA += a.half[i] * std::fabs(glm::dot(ra[i], axis));
            extentB += b.half[i] * std::fabs(glm::dot(rb[i], axis));
        }
        gap = std::max(gap, std::fabs(glm::dot(b.centre - a.centre, axis)) - extentA - extentB);
    }
    return gap;
}

/// The gap between two shapes (negative or zero: they overlap).
float Gap(const Core& a, const Core& b) {
    if (a.box && b.box) {
        return BoxBoxGap(a, b);
    }
    if (a.box || b.box) {
        const Core& box = a.box ? a : b;
        const Core& other = a.box ? b : a;
        return MinimumOver01(
                   [&](float t) { return PointBoxDistance(glm::mix(other.p0, other.p1, t), box); }) -
               other.radius;
    }
    return MinimumOver01([&](float t) { return PointSegmentDistance(glm::mix(a.p0, a.p1, t), b.p0, b.p1); }) -
           a.radius - b.radius;
}

std::shared_ptr<Mesh> BoxMesh(const Vector3& half) {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 8; ++i) {
        mesh->vertices.push_back(
            {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
    }
    return mesh;
}

void AddShape(GameObject& go, Shape shape, bool fixed, bool trigger) {
    Collider* collider = nullptr;
    switch (shape) {
    case Shape::Box: {
        auto* box = go.AddComponent<BoxCollider>();
        box->SetSize(fixed ? Vector3(2.f, 1.5f, 1.f) : Vector3(0.6f));
        collider = box;
        break;
    }
    case Shape::Sphere: {
        auto* sphere = go.AddComponent<SphereCollider>();
        sphere->SetRadius(fixed ? 0.8f : 0.35f);
        collider = sphere;
        break;
    }
    case Shape::Capsule:
    case Shape::CapsuleZ: {
        auto* capsule = go.AddComponent<CapsuleCollider>();
        capsule->SetRadius(fixed ? 0.5f : 0.4f);
        capsule->SetHeight(fixed ? 2.f : 1.8f);
        capsule->SetDirection(shape == Shape::CapsuleZ ? 2 : 1);
        collider = capsule;
        break;
    }
    case Shape::Mesh: {
        auto* hull = go.AddComponent<MeshCollider>();
        hull->SetMesh(BoxMesh(fixed ? Vector3(1.f, 0.75f, 0.5f) : Vector3(0.3f)));
        collider = hull;
        break;
    }
    }
    collider->SetIsTrigger(trigger);
}

const char* Name(Shape shape) {
    switch (shape) {
    case Shape::Box:
        return "Box";
    case Shape::Sphere:
        return "Sphere";
    case Shape::Capsule:
        return "Capsule";
    case Shape::CapsuleZ:
        return "CapsuleZ";
    case Shape::Mesh:
        return "Mesh";
    }
    return "";
}

/// Where the trigger is: the fixed shape, the fixed shape with the moving one on a child of a body
/// of two colliders (a compound), or the moving shape (a trigger carried by a body past a solid).
enum class Layout { FixedTrigger, CompoundMover, MovingTrigger };

struct TimingCase {
    Shape fixed;
    Shape mover;
    int orientation; ///< index into kOrientations
    Layout layout = Layout::FixedTrigger;
};

/// Trigger and mover rotations (Euler degrees): square, turned about y, and both tilted.
constexpr std::array<std::array<Vector3, 2>, 3> kOrientations = {{
    {Vector3(0.f), Vector3(0.f)},
    {Vector3(0, 30, 0), Vector3(0.f)},
    {Vector3(20, 35, 10), Vector3(10, -25, 40)},
}};

class TriggerTimingTest : public PhysicsScene, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TriggerTimingTest, EntersAndExitsOnTheStepTheShapesStartAndStopOverlapping) {
    const TimingCase& c = GetParam();
    const Vector3 centre(0.f, 1.f, 0.f);
    const Quaternion fixedRotation = Quat::Euler(kOrientations[static_cast<size_t>(c.orientation)][0]);
    const Quaternion moverRotation = Quat::Euler(kOrientations[static_cast<size_t>(c.orientation)][1]);
    GameObject* fixed = Object("Fixed", centre);
    fixed->GetTransform().SetRotation(fixedRotation);
    AddShape(*fixed, c.fixed, true, c.layout != Layout::MovingTrigger);
    const Core fixedCore = MakeCore(c.fixed, true, centre, fixedRotation);

    // Across the trigger, a little off its centre, in steps that never land on a boundary exactly.
    const Vector3 start = centre + Vector3(-2.6f, 0.2f, 0.35f);
    const Vector3 stride(0.047f, 0.f, 0.f);
    GameObject* mover = Object("Mover", start);
    mover->GetTransform().SetRotation(moverRotation);
    AddBody(*mover, BodyKind::Kinematic);
    GameObject* moving = mover;
    if (c.layout == Layout::CompoundMover) {
        // The shape sits on a child, with a second collider far off: the body is a compound.
        moving = Object("Shape", start, &mover->GetTransform());
        moving->GetTransform().SetRotation(moverRotation);
        Object("Far", start + Vector3(0, 6, 0), &mover->GetTransform())->AddComponent<SphereCollider>();
    }
    AddShape(*moving, c.mover, false, c.layout == Layout::MovingTrigger);
    ContactLog& log = Log(*mover);
    Steps(1);
    ASSERT_TRUE(log.events.empty());

    // A convex mesh's corners are rounded by its 0.04 margin (up to 0.04·(√3 − 1) inside the mesh);
    // every other pair is exact.
    const bool mesh = c.fixed == Shape::Mesh || c.mover == Shape::Mesh;
    const float tolerance = mesh ? 0.03f : 1e-3f;
    int overlappingSteps = 0;
    for (int step = 1; step <= 110; ++step) {
        const Vector3 position = start + stride * static_cast<float>(step);
        mover->GetTransform().SetPosition(position);
        Steps(1);
        const float gap = Gap(fixedCore, MakeCore(c.mover, false, position, moverRotation));
        const auto enters = std::count(log.events.begin(), log.events.end(), "enter:Fixed");
        const auto exits = std::count(log.events.begin(), log.events.end(), "exit:Fixed");
        SCOPED_TRACE("step " + std::to_string(step) + ", gap " + std::to_string(gap));
        ASSERT_LE(enters, 1);
        ASSERT_LE(exits, enters);
        if (gap < -tolerance) {
            EXPECT_EQ(enters - exits, 1) << "overlapping, but not inside";
            ++overlappingSteps;
        } else if (gap > tolerance) {
            EXPECT_EQ(enters - exits, 0) << "apart, but still inside";
        }
    }
    EXPECT_GT(overlappingSteps, 5) << "the path must cross the trigger";
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter:Fixed", "exit:Fixed"}));
}

std::vector<TimingCase> AllCases() {
    std::vector<TimingCase> cases;
    for (int orientation = 0; orientation < static_cast<int>(kOrientations.size()); ++orientation) {
        for (Shape fixed : {Shape::Box, Shape::Sphere, Shape::Capsule, Shape::CapsuleZ, Shape::Mesh}) {
            for (Shape mover : {Shape::Capsule, Shape::CapsuleZ, Shape::Sphere, Shape::Box}) {
                cases.push_back({fixed, mover, orientation});
            }
        }
        cases.push_back({Shape::Box, Shape::Capsule, orientation, Layout::CompoundMover});
        cases.push_back({Shape::Sphere, Shape::Box, orientation, Layout::CompoundMover});
        cases.push_back({Shape::Capsule, Shape::Box, orientation, Layout::MovingTrigger});
        cases.push_back({Shape::Box, Shape::Sphere, orientation, Layout::MovingTrigger});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TimingCase>& info) {
    static const char* const kLayouts[] = {"FixedTrigger", "CompoundMover", "MovingTrigger"};
    return std::string(kLayouts[static_cast<int>(info.param.layout)]) + Name(info.param.fixed) +
           Name(info.param.mover) + std::to_string(info.param.orientation);
}

INSTANTIATE_TEST_SUITE_P(ShapePairs, TriggerTimingTest, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace
