// Collider shapes: each kind rests on a ground with its surface (scale and axis included), reports
// the world bounds it collides with, and outlines itself in the colour of its kind.
#include "PhysicsTestScene.h"

#include "engine/physics/CapsuleCollider.h"

#include <functional>
#include <ostream>
#include <string>

using namespace engine;
using namespace physics_test;

namespace {

// Checks colliders through what a scene shows of them: where a falling body stops, the bounds
// reported there, and the debug lines the world draws. The resting test is parameterised: a
// RestCase builds a shape on a bare object, the test adds the body, lets it fall and compares the
// result with numbers worked out by hand. The debug line test recognises its boxes by their x
// position, so they must stay apart along that axis.
class ColliderTest : public PhysicsScene {};

struct RestCase {
    const char* name;
    // Adds the shape to an object that has no body yet. At least one collider must sit on the
    // object itself, because the test reads its bounds from there.
    std::function<void(GameObject&)> build;
    float restingY;     ///< the object's y once it rests on the ground's top face (0.5)
    Vector3 boundsSize; ///< world bounds of the collider at rest
};

// GoogleTest finds this overload through the namespace of RestCase and prints the name in place of
// the raw bytes of the struct.
void PrintTo(const RestCase& c, std::ostream* out) {
    *out << c.name;
}

class ColliderRestTest : public ColliderTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(ColliderRestTest, RestsOnItsSurfaceAndReportsItsBounds) {
    Box("Ground", {0, 0, 0}, {20, 1, 20});
    GameObject* go = Object(GetParam().name, {0, 4, 0});
    GetParam().build(*go);
    auto* rb = go->AddComponent<Rigidbody>();
    // The compound shape carries its second box out to one side and could otherwise tip over,
    // which would change both the resting height and the bounds.
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation); // lands flat, whatever its shape
    Steps(200);
    EXPECT_NEAR(go->GetTransform().Position().y, GetParam().restingY, 0.01f);
    const Bounds bounds = go->GetComponent<Collider>()->GetBounds();
    // The length of the difference covers the three axes in one check, so a capsule lying along
    // the wrong axis fails here even if its height is right.
    EXPECT_NEAR(glm::distance(bounds.Size(), GetParam().boundsSize), 0.f, 1e-4f);
    EXPECT_NEAR(bounds.Min().y, 0.5f, 0.01f) << "the bounds touch the ground";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ColliderRestTest,
                         ::testing::Values(RestCase{"Box",
                                                    [](GameObject& go) {
                                                        // Half the height of 1 above the ground's top at 0.5
                                                        // gives a resting y of 1.
                                                        go.AddComponent<BoxCollider>()->SetSize({2, 1, 1});
                                                    },
                                                    1.f,
                                                    {2, 1, 1}},
                                           RestCase{"ScaledBox",
                                                    [](GameObject& go) {
                                                        // The scale has to reach the collider: a unit box
                                                        // stretched to 3 has its bottom 1.5 below the
                                                        // origin, so it rests at 0.5 + 1.5 = 2. Without the
                                                        // scale it would stop at 1.
                                                        go.GetTransform().SetLocalScale({1, 3, 1});
                                                        go.AddComponent<BoxCollider>();
                                                    },
                                                    2.f,
                                                    {1, 3, 1}},
                                           RestCase{"OffsetSphere",
                                                    [](GameObject& go) {
                                                        auto* s = go.AddComponent<SphereCollider>();
                                                        s->SetRadius(0.5f);
                                                        // The surface hangs below the origin: 1 for the
                                                        // centre plus 0.5 for the radius puts the bottom at
                                                        // -1.5, and the object rests at y 2.
                                                        s->SetCenter({0, -1, 0});
                                                    },
                                                    2.f,
                                                    {1, 1, 1}},
                                           RestCase{"UprightCapsule",
                                                    [](GameObject& go) {
                                                        auto* c = go.AddComponent<CapsuleCollider>();
                                                        c->SetRadius(0.25f);
                                                        // The height includes the round caps, so half of it,
                                                        // 1, lies below the centre and the object rests at
                                                        // 1.5. Caps added on top of the height would give
                                                        // 1.75.
                                                        c->SetHeight(2.f);
                                                    },
                                                    1.5f,
                                                    {0.5f, 2, 0.5f}},
                                           RestCase{"LyingCapsule",
                                                    [](GameObject& go) {
                                                        auto* c = go.AddComponent<CapsuleCollider>();
                                                        c->SetRadius(0.25f);
                                                        c->SetHeight(2.f);
                                                        // Direction 2 is the z axis. The capsule now stands
                                                        // on its radius, 0.5 + 0.25 = 0.75, and its length
                                                        // of 2 shows up in the z size.
                                                        c->SetDirection(2);
                                                    },
                                                    0.75f,
                                                    {0.5f, 0.5f, 2}},
                                           RestCase{"CompoundOfTwoBoxes",
                                                    [](GameObject& go) {
                                                        // One collider on the object itself, a second one,
                                                        // higher up, on a child.
                                                        go.AddComponent<BoxCollider>();
                                                        GameObject* part =
                                                            GameObject::Create("Part", &go.GetTransform());
                                                        // The child's box has its bottom level with the
                                                        // parent's origin, half a unit above the ground at
                                                        // rest, so the parent's box carries the body. The
                                                        // expected size of 1 on each axis shows that a
                                                        // collider reports its own bounds, not those of the
                                                        // whole compound.
                                                        part->GetTransform().SetLocalPosition({2, 0.5f, 0});
                                                        part->AddComponent<BoxCollider>();
                                                    },
                                                    1.f,
                                                    {1, 1, 1}}),
                         [](const ::testing::TestParamInfo<RestCase>& info) {
                             // GoogleTest accepts letters, digits and underscores here and needs a
                             // different name for each case.
                             return std::string(info.param.name);
                         });

TEST_F(ColliderTest, DebugLinesOutlineEveryColliderInTheColourOfItsKind) {
    Box("Static", {0, 0, 0}, {1, 1, 1});
    Box("Trigger", {3, 0, 0}, {1, 1, 1}, BodyKind::Static, true);
    Box("Kinematic", {6, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    Box("Dynamic", {9, 5, 0}, {1, 1, 1}, BodyKind::Dynamic);
    Steps(1);
    DebugLineList lines;
    m_world->CollectDebugLines(lines);
    ASSERT_EQ(lines.size(), 4u * 12u) << "twelve edges per box";

    // Takes the colour of the first line with both ends within half a box of x. The boxes are 3
    // apart and 1 wide, so the ranges (-0.5..0.5, 2.5..3.5 and so on) cannot mix; the small margin
    // absorbs rounding.
    auto colourNear = [&](float x) {
        for (const DebugLine& l : lines) {
            if (std::fabs(l.from.x - x) <= 0.5f + 1e-4f && std::fabs(l.to.x - x) <= 0.5f + 1e-4f) {
                return l.color;
            }
        }
        return Color(0.f, 0.f, 0.f, 0.f);
    };
    const Color staticColour = colourNear(0);
    const Color triggerColour = colourNear(3);
    const Color kinematicColour = colourNear(6);
    const Color dynamicColour = colourNear(9);
    EXPECT_NE(staticColour, triggerColour);
    EXPECT_NE(staticColour, kinematicColour);
    EXPECT_NE(kinematicColour, dynamicColour);
    EXPECT_NE(triggerColour, dynamicColour);
    for (const DebugLine& l : lines) {
        if (l.color == dynamicColour) {
            // The top edges started at exactly 5.5, so lines drawn from the pose before the step
            // would fail.
            EXPECT_LT(l.from.y, 5.5f) << "drawn where the body is now, after its first step of falling";
        }
    }
}

} // namespace
