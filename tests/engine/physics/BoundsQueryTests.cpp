// The bounds query: what meets a box by layer and trigger setting, colliders added or moved since the
// last step, and the promise callers rely on: a ray that stays inside a box the query found empty
// hits nothing.
#include "PhysicsTestScene.h"

#include "engine/core/Random.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physics_test;

namespace {

// Places colliders in a scene and compares Physics::CheckBounds with a known answer, or with rays
// cast through the same box. One test walks a table of boxes, masks and trigger settings, one asks
// again after a box is added and moved, and one cross-checks the query against Physics::Raycast
// with seeded random probes. The scene helpers and Bounds both take a centre and a full size, so a
// face lies half a size from the centre.
class BoundsQueryTest : public PhysicsScene {};

TEST_F(BoundsQueryTest, FindsCollidersOnTheMaskWhoseBoxesMeetTheQuery) {
    Box("Wall", {0, 1, 5}, {4, 2, 0.2f}, BodyKind::Static, false, 9);
    Box("Volume", {10, 1, 0}, {2, 2, 2}, BodyKind::Static, true, 9);
    Sphere("Ball", {-10, 1, 0}, 0.5f, BodyKind::Kinematic, 9);
    const LayerMask layer9(1u << 9);
    struct Case {
        const char* what;
        Bounds box;
        LayerMask mask;
        QueryTriggerInteraction triggers;
        bool found;
    };
    // The wall fills x -2..2, y 0..2 and z 4.9..5.1. The corner row's box starts at 1.9 in x and
    // y, so it overlaps by 0.1; the box in front ends at z 4, which is 0.9 short.
    const Case cases[] = {
        {"crossing the wall", Bounds({0, 1, 5}, {1, 1, 1}), layer9, QueryTriggerInteraction::UseGlobal, true},
        {"touching its corner", Bounds({2.4f, 2.4f, 5}, {1, 1, 1}), layer9,
         QueryTriggerInteraction::UseGlobal, true},
        {"well in front of it", Bounds({0, 1, 3}, {4, 2, 2}), layer9, QueryTriggerInteraction::UseGlobal,
         false},
        {"another layer", Bounds({0, 1, 5}, {1, 1, 1}), LayerMask(1u << 0),
         QueryTriggerInteraction::UseGlobal, false},
        {"a trigger, seen by default", Bounds({10, 1, 0}, {1, 1, 1}), layer9,
         QueryTriggerInteraction::UseGlobal, true},
        {"a trigger, ignored", Bounds({10, 1, 0}, {1, 1, 1}), layer9, QueryTriggerInteraction::Ignore, false},
        {"a kinematic body", Bounds({-10, 1, 0}, {1, 1, 1}), layer9, QueryTriggerInteraction::UseGlobal,
         true},
        {"empty space", Bounds({0, 30, 0}, {5, 5, 5}), LayerMask::Everything(),
         QueryTriggerInteraction::Collide, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Physics::CheckBounds(c.box, c.mask, c.triggers), c.found);
    }
}

TEST_F(BoundsQueryTest, SeesCollidersAddedOrMovedSinceTheLastStep) {
    const Bounds around({0, 0, 0}, {2, 2, 2});
    EXPECT_FALSE(Physics::CheckBounds(around));
    GameObject* box = Box("Box", {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(Physics::CheckBounds(around)) << "added this frame, no step yet";
    Steps(1);
    // The box now spans x 4.5..5.5. A query still working from the old pose would fail both checks
    // below: it would find something in -1..1 and nothing in 4..6.
    box->GetTransform().SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_FALSE(Physics::CheckBounds(around));
    EXPECT_TRUE(Physics::CheckBounds(Bounds({5, 0, 0}, {2, 2, 2})));
}

TEST_F(BoundsQueryTest, NoRayInsideABoxFoundEmptyHitsAnything) {
    // Turned boxes and a swinging kinematic bar, probed by many short query boxes: wherever the
    // query says empty, every ray between two points of the box misses.
    for (int i = 0; i < 12; ++i) {
        // A grid of four by three blocks, 3 units apart: block 7 stands at x 9, z 3, turned by 119
        // and 63 degrees.
        GameObject* go =
            Box("Block", {static_cast<float>(i % 4) * 3.f, 0.5f, static_cast<float>(i / 4) * 3.f},
                {1.2f, 1.f, 0.4f});
        go->GetTransform().SetEulerAngles({0.f, static_cast<float>(i) * 17.f, static_cast<float>(i) * 9.f});
    }
    GameObject* bar = Box("Bar", {4.5f, 2.f, 3.f}, {4.f, 0.3f, 0.3f}, BodyKind::Kinematic);
    // A fixed seed repeats the same probes, so a failure can be reproduced.
    Random::InitState(7);
    int emptyBoxes = 0;
    int hits = 0;
    for (int round = 0; round < 10; ++round) {
        bar->GetTransform().SetEulerAngles({0.f, static_cast<float>(round) * 31.f, 0.f});
        Steps(1);
        for (int probe = 0; probe < 60; ++probe) {
            const Vector3 lo{Random::Range(-2.f, 10.f), Random::Range(-0.5f, 2.5f), Random::Range(-2.f, 8.f)};
            const Vector3 hi =
                lo + Vector3{Random::Range(0.2f, 2.f), Random::Range(0.2f, 1.f), Random::Range(0.2f, 2.f)};
            const bool found = Physics::CheckBounds(Bounds::FromMinMax(lo, hi), LayerMask::Everything());
            for (int ray = 0; ray < 8; ++ray) {
                // Both ends are drawn from within the query box. A box is convex, so the segment
                // between them cannot leave it.
                const Vector3 from{Random::Range(lo.x, hi.x), Random::Range(lo.y, hi.y),
                                   Random::Range(lo.z, hi.z)};
                const Vector3 to{Random::Range(lo.x, hi.x), Random::Range(lo.y, hi.y),
                                 Random::Range(lo.z, hi.z)};
                const float length = glm::distance(from, to);
                // Points this close leave almost no direction to cast along.
                if (length < 1e-3f) {
                    continue;
                }
                const bool hit = Physics::Raycast(from, to - from, length, LayerMask::Everything());
                hits += hit ? 1 : 0;
                if (hit) {
                    // The check runs one way: a found box whose rays all miss is allowed, since
                    // the query may meet a collider's bounds where its turned shape does not
                    // reach.
                    ASSERT_TRUE(found) << "a ray hit inside a box the query found empty, round " << round;
                }
            }
            emptyBoxes += found ? 0 : 1;
        }
    }
    // Both outcomes occur, or the test proves nothing.
    EXPECT_GT(emptyBoxes, 50);
    EXPECT_GT(hits, 50);
}

} // namespace
