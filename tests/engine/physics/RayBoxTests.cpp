// Ray casts against boxes checked against Bullet's own convex ray test on the same boxes: the same
// hits and misses (rays from inside, along and just past edges, stopping short), and within Bullet's
// tolerance the same point, normal and distance, for square, turned and compound boxes.
#include "PhysicsTestScene.h"

#include "engine/physics/Physics.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace physics_test;

namespace {

/// One box of the scene: where it is, and the engine collider that stands for it.
struct PlacedBox {
    Vector3 centre;
    Quaternion rotation;
    Vector3 half;
    Collider* collider = nullptr;
};

/// The boxes as plain Bullet objects, with the engine's margin rule, to ray-test with Bullet.
class BulletBoxes {
public:
    explicit BulletBoxes(const std::vector<PlacedBox>& boxes)
        : m_dispatcher(&m_configuration), m_world(&m_dispatcher, &m_broadphase, &m_configuration) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            const PlacedBox& b = boxes[i];
            auto shape = std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z));
            shape->setMargin(std::min(0.04f, std::min({b.half.x, b.half.y, b.half.z}) * 0.2f));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(
                btTransform(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                            btVector3(b.centre.x, b.centre.y, b.centre.z)));
            object->setUserIndex(static_cast<int>(i));
            m_world.addCollisionObject(object.get());
            m_shapes.push_back(std::move(shape));
            m_objects.push_back(std::move(object));
        }
        m_world.updateAabbs();
    }
    ~BulletBoxes() {
        for (auto& object : m_objects) {
            m_world.removeCollisionObject(object.get());
        }
    }

    /// The nearest hit: box index (-1 for none), distance, point and normal.
    int Cast(const Vector3& from, const Vector3& to, float& distance, Vector3& point, Vector3& normal) {
        const btVector3 a(from.x, from.y, from.z);
        const btVector3 b(to.x, to.y, to.z);
        btCollisionWorld::ClosestRayResultCallback nearest(a, b);
        m_world.rayTest(a, b, nearest);
        if (!nearest.hasHit()) {
            return -1;
        }
        distance = nearest.m_closestHitFraction * glm::length(to - from);
        point = glm::mix(from, to, nearest.m_closestHitFraction);
        normal =
            Vector3(nearest.m_hitNormalWorld.x(), nearest.m_hitNormalWorld.y(), nearest.m_hitNormalWorld.z());
        return nearest.m_collisionObject->getUserIndex();
    }

private:
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btCollisionWorld m_world;
    std::vector<std::unique_ptr<btBoxShape>> m_shapes;
    std::vector<std::unique_ptr<btCollisionObject>> m_objects;
};

/// A ray in a box's own frame, in units of its half extents, and whether it hits that box.
struct LocalRay {
    const char* name;
    Vector3 from;
    Vector3 to;
    bool hits;
};

/// Every ray is tried against every box. Grazing rays pass a tenth of a half extent (0.03 or more)
/// inside or outside an edge: Bullet's convex ray test counts a ray within 0.01 of a box as a hit,
/// so nearer ones are not comparable.
const LocalRay kRays[] = {
    {"DownOntoTop", {0.2f, 3, -0.3f}, {0.2f, -3, -0.3f}, true},
    {"UpOntoBottom", {0.4f, -3, 0.1f}, {0.4f, 3, 0.1f}, true},
    {"AlongXOntoSide", {-3, 0.3f, 0.2f}, {3, 0.3f, 0.2f}, true},
    {"AgainstXOntoSide", {3, -0.6f, 0.5f}, {-3, -0.6f, 0.5f}, true},
    {"AlongZOntoSide", {0.1f, 0.1f, -3}, {0.1f, 0.1f, 3}, true},
    {"DiagonalOntoCorner", {2.5f, 2.4f, 2.6f}, {-2, -2.1f, -1.9f}, true},
    {"SlantedOntoFace", {-2.5f, 0.9f, 1.5f}, {1, -0.4f, -0.5f}, true},
    {"FromInside", {0.1f, 0.2f, 0.3f}, {4, 0.2f, 0.3f}, false},
    {"FromInsideDown", {0, 0.5f, 0}, {0, -4, 0}, false},
    {"PastTopEdge", {-3, 1.1f, 0.3f}, {3, 1.1f, 0.3f}, false},
    {"UnderTopEdge", {-3, 0.9f, 0.3f}, {3, 0.9f, 0.3f}, true},
    {"PastVerticalEdge", {-3, 0.2f, 1.1f}, {3, 0.2f, 1.1f}, false},
    {"InsideVerticalEdge", {-3, 0.2f, 0.9f}, {3, 0.2f, 0.9f}, true},
    {"PastCorner", {1.1f, 3, 1.1f}, {1.1f, -3, 1.1f}, false},
    {"StopsShort", {0, 3, 0}, {0, 1.1f, 0}, false},
    {"EndsJustInside", {0, 3, 0}, {0, 0.9f, 0}, true},
    {"PointsAway", {0, 2, 0}, {0, 5, 0}, false},
};

class RayBoxTest : public PhysicsScene {
protected:
    /// A square box, a turned and tilted one, and a kinematic body of two turned box children.
    void SetUp() override {
        PhysicsScene::SetUp();
        Place(Box("Square", {0, 0, 0}, {2, 1, 3})->GetComponent<BoxCollider>(), {0, 0, 0},
              Quaternion(1, 0, 0, 0));
        const Quaternion turned = Quat::Euler({20, 35, -15});
        GameObject* tilted = Box("Tilted", {20, 1, 0}, {1.5f, 0.8f, 2.4f});
        tilted->GetTransform().SetRotation(turned);
        Place(tilted->GetComponent<BoxCollider>(), {20, 1, 0}, turned);

        GameObject* body = Object("Body", {40, 2, 0});
        body->GetTransform().SetRotation(Quat::Euler({0, 30, 0}));
        AddBody(*body, BodyKind::Kinematic);
        for (const float z : {-2.f, 2.f}) {
            GameObject* child = Object("Child", {40, 2, z}, &body->GetTransform());
            child->GetTransform().SetLocalRotation(Quat::Euler({10, 0, 25}));
            child->GetTransform().SetLocalPosition({0, 0, z});
            auto* box = child->AddComponent<BoxCollider>();
            box->SetSize({1, 0.6f, 1.4f});
            Place(box, child->GetTransform().Position(), child->GetTransform().Rotation());
        }
        Steps(1);
    }

    void Place(Collider* collider, const Vector3& centre, const Quaternion& rotation) {
        const Vector3 size = static_cast<BoxCollider*>(collider)->Size();
        m_boxes.push_back({centre, rotation, size * 0.5f, collider});
    }

    std::vector<PlacedBox> m_boxes;
};

TEST_F(RayBoxTest, HitsWhatBulletHitsWithTheSamePointNormalAndDistance) {
    BulletBoxes bullet(m_boxes);
    for (size_t target = 0; target < m_boxes.size(); ++target) {
        const PlacedBox& box = m_boxes[target];
        for (const LocalRay& ray : kRays) {
            SCOPED_TRACE(std::string(ray.name) + " at box " + std::to_string(target));
            const Vector3 from = box.centre + box.rotation * (ray.from * box.half);
            const Vector3 to = box.centre + box.rotation * (ray.to * box.half);
            float expectedDistance = 0;
            Vector3 expectedPoint{0.f};
            Vector3 expectedNormal{0.f};
            const int expected = bullet.Cast(from, to, expectedDistance, expectedPoint, expectedNormal);
            ASSERT_EQ(expected >= 0, ray.hits) << "the reference misjudges this ray";

            RaycastHit hit;
            const bool hits =
                Physics::Raycast(from, to - from, hit, glm::length(to - from), LayerMask::Everything());
            ASSERT_EQ(hits, ray.hits);
            if (!hits) {
                continue;
            }
            EXPECT_EQ(hit.collider, m_boxes[static_cast<size_t>(expected)].collider);
            // Bullet's convex ray test stops up to 0.01 before the face.
            EXPECT_NEAR(hit.distance, expectedDistance, 0.01f);
            EXPECT_NEAR(glm::distance(hit.point, expectedPoint), 0.f, 0.01f);
            EXPECT_GT(glm::dot(hit.normal, expectedNormal), 0.995f);
            EXPECT_NEAR(glm::length(hit.normal), 1.f, 1e-5f);
            // The exact hit lies on the box's surface, with a face's normal.
            const Vector3 local = glm::inverse(box.rotation) * (hit.point - box.centre) / box.half;
            EXPECT_NEAR(std::max({std::fabs(local.x), std::fabs(local.y), std::fabs(local.z)}), 1.f, 1e-4f);
        }
    }
}

} // namespace
