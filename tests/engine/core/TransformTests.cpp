// Transform: local and world pose, re-parenting, children order.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {

// Builds small object hierarchies and checks that local and world poses agree, that parenting and
// sibling order hold, and that rotation helpers follow the engine's axis conventions. Most checks
// set one side of a relation, such as a local position, and read the other, with a tolerance
// because the values pass through floating-point rotations.
class TransformTest : public EngineFixture {};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, WorldPoseComposesParentRotationScaleAndPosition) {
    Transform& parent = GameObject::Create("parent")->GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quat::Euler(0, 90, 0)); // forward (z) turns to +x
    parent.SetLocalScale({2, 2, 2});
    Transform& child = GameObject::Create("child", &parent)->GetTransform();
    child.SetLocalPosition({0, 0, 1});
    // The local point is scaled, turned and then moved: (0, 0, 1) becomes (0, 0, 2), then (2, 0,
    // 0), then (12, 0, 0).
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(child.LossyScale(), {2, 2, 2});
    child.SetPosition({10, 4, 0});
    // The way back undoes this in reverse: the offset from the parent is (0, 4, 0), the turn about
    // y leaves it alone, and dividing by 2 gives (0, 2, 0).
    ExpectNear(child.LocalPosition(), {0, 2, 0});
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, EulerAnglesApplyZThenXThenY) {
    const Quaternion q = Quat::Euler(30, 60, 45);
    const Quaternion expected = Quat::AngleAxis(60, Vec3::kUp) * Quat::AngleAxis(30, Vec3::kRight) *
                                Quat::AngleAxis(45, Vec3::kForward);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(glm::dot(q, expected)), 1.f, 1e-6);
    ExpectNear(Quat::EulerAngles(q), {30, 60, 45}, 1e-3f);
    // Angles are read back between 0 and 360: -10 returns as 350 and 370 as 10.
    ExpectNear(Quat::EulerAngles(Quat::Euler(-10, 370, 0)), {350, 10, 0}, 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    Transform& a = GameObject::Create("a")->GetTransform();
    a.SetPosition({5, 0, 0});
    a.SetRotation(Quat::Euler(0, 45, 0));
    Transform& b = GameObject::Create("b")->GetTransform();
    b.SetPosition({1, 2, 3});
    const uint64_t versionBefore = b.Version();
    b.SetParent(&a, true);
    ExpectNear(b.Position(), {1, 2, 3});
    // The version changes on re-parenting even though the world position stays the same.
    EXPECT_NE(b.Version(), versionBefore);
    b.SetParent(nullptr, true);
    ExpectNear(b.Position(), {1, 2, 3});
    b.SetLocalPosition({0, 0, 1});
    b.SetParent(&a, false);
    ExpectNear(b.LocalPosition(), {0, 0, 1});
    ExpectNear(b.Position(), a.TransformPoint({0, 0, 1}));
    // A parent move changes the child's version (physics and rendering notice it).
    const uint64_t childVersion = b.Version();
    a.SetPosition({6, 0, 0});
    EXPECT_NE(b.Version(), childVersion);
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndSiblingIndexMovesThem) {
    Transform& root = GameObject::Create("root")->GetTransform();
    Transform* c0 = &GameObject::Create("c0", &root)->GetTransform();
    Transform* c1 = &GameObject::Create("c1", &root)->GetTransform();
    Transform* c2 = &GameObject::Create("c2", &root)->GetTransform();
    EXPECT_EQ(c2->GetSiblingIndex(), 2);
    c2->SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), c2);
    EXPECT_EQ(root.GetChild(1), c0);
    // The order was c2, c0, c1; taking c0 out and putting it at index 2 gives c2, c1, c0.
    c0->SetSiblingIndex(2);
    EXPECT_EQ(root.GetChild(2), c0);
    EXPECT_EQ(root.GetChild(1), c1);
    EXPECT_EQ(root.Find("c1"), c1);
    GameObject::Create("leaf", c1);
    EXPECT_EQ(root.Find("c1/leaf")->GetGameObject().Name(), "leaf");
    EXPECT_EQ(root.Find("leaf"), nullptr); // only direct children by plain name
}

TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused) {
    Transform& a = GameObject::Create("a")->GetTransform();
    Transform& b = GameObject::Create("b", &a)->GetTransform();
    // Accepting this would make a and b each other's parent, a loop with no root. The call must
    // leave both links as they were and log an error.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "own descendant"));
}

TEST_F(TransformTest, LookRotationFacesForwardWithUpAsClose) {
    const Quaternion q = Quat::LookRotation({1, 0, 1}, Vec3::kUp);
    ExpectNear(q * Vec3::kForward, Vec3::Normalized({1, 0, 1}));
    // The requested forward is horizontal, so up can be met exactly here.
    ExpectNear(q * Vec3::kUp, Vec3::kUp);
    // Critically damped smoothing never passes its target.
    float v = 0.f;
    float x = 0.f;
    for (int i = 0; i < 200; ++i) {
        // The same v goes into every call, carrying the motion from step to step. 200 steps of
        // 1/60 s cover about 3.3 s, some eleven times the 0.3 s smoothing time, enough to settle
        // at 10.
        x = Mathf::SmoothDamp(x, 10.f, v, 0.3f, 1.f / 60.f);
        ASSERT_LE(x, 10.f);
    }
    EXPECT_NEAR(x, 10.f, 1e-3);
}

} // namespace
