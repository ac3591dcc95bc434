// TrackSpline: lengths, samples by arc length, orientation, and the nearest sample on a curve.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/spline/TrackSpline.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace engine;
using testing_support::EngineFixture;

namespace {

// Builds tracks from nodes that each hold a position and a tangent, then checks what they report
// against geometry that can be worked out by hand or by brute force. Tests go through MakeTrack,
// read the resulting curves, and sample them by distance, by curve parameter or by projecting a
// nearby point. Straight tracks along one axis make a distance readable as a coordinate, while
// bent ones compare a projection with a known or searched nearest point. Samples by distance come
// back in world space, so moving the track's object moves them.
class TrackSplineTest : public EngineFixture {
protected:
    // Each call creates a new object, so a test may hold several tracks at once. The reference
    // points at the component on that object and is good only while the object lives.
    TrackSpline& MakeTrack(std::vector<SplineNode> nodes) {
        auto* t = GameObject::Create("track")->AddComponent<TrackSpline>();
        t->SetNodes(std::move(nodes));
        return *t;
    }
    // Sets position and tangent only; roll and whatever else a node has keep their defaults unless
    // the test changes them.
    static SplineNode Node(Vector3 p, Vector3 tangent) {
        SplineNode n;
        n.position = p;
        n.tangent = tangent;
        return n;
    }
};

TEST_F(TrackSplineTest, StraightTrackSamplesByArcLength) {
    TrackSpline& t =
        MakeTrack({Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 10}, {0, 0, 1}), Node({0, 0, 25}, {0, 0, 5})});
    ASSERT_EQ(t.Curves().size(), 2u);
    EXPECT_NEAR(t.Curves()[0].Length(), 10.f, 1e-3);
    EXPECT_NEAR(t.Length(), 25.f, 1e-3);
    // The distances straddle the joint at 10 and stop just short of the total of 25, so both the
    // choice of curve and the distance within it are exercised.
    for (float d : {0.f, 3.f, 9.99f, 10.f, 17.5f, 24.999f}) {
        const SplineSample s = t.GetSampleAtDistance(d);
        EXPECT_NEAR(s.location.z, d, 2e-3) << d; // uneven handles, even spacing by arc length
        EXPECT_NEAR(s.tangent.z, 1.f, 1e-5);
    }
    // The first curve uses up 10 units, leaving 17.5 - 10 = 7.5 in the second.
    EXPECT_NEAR(t.GetSampleAtDistance(17.5f).distanceInCurve, 7.5f, 2e-3);
}

TEST_F(TrackSplineTest, RotationFollowsTheTangentAndTheRolledUpVector) {
    SplineNode a = Node({0, 0, 0}, {10, 0, 0});
    SplineNode b = Node({30, 0, 0}, {10, 0, 0});
    // Equal roll at both ends makes the expected roll at the middle 90 however it is blended
    // between the nodes.
    a.roll = b.roll = 90.f;
    TrackSpline& t = MakeTrack({a, b});
    const SplineSample s = t.GetSampleAtDistance(15.f);
    const Quaternion q = s.Rotation();
    const Vector3 forward = q * Vec3::kForward;
    const Vector3 up = q * Vec3::kUp;
    EXPECT_NEAR(forward.x, 1.f, 1e-4);
    // Up (0, 1, 0) rolled 90 degrees about +x becomes +z.
    EXPECT_NEAR(up.z, 1.f, 1e-4);
    EXPECT_NEAR(s.roll, 90.f, 1e-4);
}

TEST_F(TrackSplineTest, NearestSampleIsWellUnderACentimetreOnALongCurvedPiece) {
    // A 50-ish unit S-curve with strong handles.
    TrackSpline& t = MakeTrack({Node({0, 0, 0}, {25, 5, 0}), Node({10, 3, 45}, {-25, 0, 10})});
    const TrackCurve& curve = t.Curves()[0];
    ASSERT_GT(curve.Length(), 40.f);
    // Steps 1 to 39 cover parameters 0.025 to 0.975, leaving out both ends.
    for (int i = 1; i < 40; ++i) {
        const float time = i / 40.f;
        const SplineSample on = curve.GetSample(time);
        // Push the point off the curve along a perpendicular: the projection must come back.
        Vector3 side = glm::cross(on.tangent, Vec3::kUp);
        // The cross product vanishes where the tangent is vertical, and normalising it would then
        // fail; the right axis is perpendicular to such a tangent.
        if (glm::dot(side, side) < 1e-6f) {
            side = Vec3::kRight;
        }
        const Vector3 point = on.location + Vec3::Normalized(side) * 0.5f;
        const SplineSample projected = curve.GetProjectionSample(point);
        EXPECT_LT(glm::length(projected.location - on.location), 0.005f) << "t " << time;
        EXPECT_NEAR(projected.distanceInCurve, on.distanceInCurve, 0.01f) << "t " << time;
    }
}

TEST_F(TrackSplineTest, ProjectionFindsTheTrueNearestPointWithinFiveMillimetres) {
    // Curves of up to 50 units, from gentle to a hairpin; points scattered up to 1.5 units around
    // them (closer than any two distinct parts of a curve come to each other). The reference is a
    // dense brute-force search, refined by bisection.
    struct Case {
        const char* name;
        SplineNode a, b;
    };
    const Case cases[] = {
        {"straight 50", Node({0, 0, 0}, {0, 0, 10}), Node({0, 0, 50}, {0, 0, 10})},
        {"S-curve", Node({0, 0, 0}, {19, 4, 0}), Node({8, 3, 35}, {-19, 0, 8})},
        {"climbing bend", Node({0, 0, 0}, {0, 6, 15}), Node({30, 10, 20}, {15, 0, 0})},
        {"hairpin", Node({0, 0, 0}, {0, 0, 26}), Node({14, 0, 0}, {0, 0, -26})},
    };
    uint32_t seed = 12345u;
    // The unsigned product wraps modulo 2^32, which is well defined. The top 24 bits fit a float
    // exactly, so the fraction runs from 0 to just under 1, and the fixed seed makes the numbers
    // repeatable.
    const auto random = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackCurve& curve = MakeTrack({c.a, c.b}).Curves()[0];
        ASSERT_LE(curve.Length(), 50.6f);
        // Squared distances order points just as distances do, without a root for each of the
        // thousands of steps.
        const auto sqrDistance = [&curve](float t, const Vector3& p) {
            const Vector3 d = curve.GetSample(t).location - p;
            return glm::dot(d, d);
        };
        float worst = 0.f;
        for (int i = 0; i < 60; ++i) {
            const Vector3 point = curve.GetSample(random(0.f, 1.f)).location +
                                  Vector3(random(-1.5f, 1.5f), random(-1.5f, 1.5f), random(-1.5f, 1.5f));
            constexpr int kSteps = 5000; // about a centimetre apart
            int bestStep = 0;
            float bestSqr = sqrDistance(0.f, point);
            for (int k = 1; k <= kSteps; ++k) {
                const float sqr = sqrDistance(k / float(kSteps), point);
                if (sqr < bestSqr) {
                    bestSqr = sqr;
                    bestStep = k;
                }
            }
            // Near the foot the squared distance is too flat for floats; its slope, the offset along
            // the tangent, changes sign there and is bisected instead.
            const auto slope = [&curve, &point](float t) {
                const SplineSample s = curve.GetSample(t);
                return glm::dot(s.location - point, s.tangent);
            };
            // The true foot lies within one step of the best sample, so the bracket spans both
            // neighbours, clamped to the curve: best step 0 gives 0 to 0.0002.
            float lo = std::max(0.f, (bestStep - 1) / float(kSteps));
            float hi = std::min(1.f, (bestStep + 1) / float(kSteps));
            // A slope that is already positive at the lower end means the distance only grows from
            // there, as for a point lying before the start of the curve. Collapsing the bracket
            // picks that end and skips the bisection.
            if (slope(lo) >= 0.f) {
                hi = lo;
            } else if (slope(hi) <= 0.f) {
                lo = hi;
            }
            // A bracket of at most 0.0004 halved 40 times is narrower than floats can resolve.
            for (int k = 0; k < 40 && lo < hi; ++k) {
                const float mid = 0.5f * (lo + hi);
                (slope(mid) < 0.f ? lo : hi) = mid;
            }
            const SplineSample reference = curve.GetSample(0.5f * (lo + hi));
            const SplineSample projected = curve.GetProjectionSample(point);
            const float error = glm::length(projected.location - reference.location);
            worst = std::max(worst, error);
            EXPECT_LT(error, 0.005f) << "point " << point.x << ", " << point.y << ", " << point.z;
            EXPECT_NEAR(projected.distanceInCurve, reference.distanceInCurve, 0.006f);
        }
        // Puts the largest error of the case into the test report, scaled by 1000 to millimetres,
        // even when the test passes.
        RecordProperty(std::string("worst_mm_") + c.name, std::to_string(worst * 1000.f));
    }
}

TEST_F(TrackSplineTest, NodesAreInTheTrackObjectsSpace) {
    TrackSpline& t = MakeTrack({Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 10}, {0, 0, 1})});
    t.GetTransform().SetPosition({100, 0, 0});
    EXPECT_NEAR(t.GetSampleAtDistance(5.f).location.x, 100.f, 1e-4);
    t.GetTransform().SetRotation(Quat::Euler(0, 90, 0));
    // A yaw of 90 degrees turns +z into +x, so 5 units along the track now add to x: 100 + 5.
    EXPECT_NEAR(t.GetSampleAtDistance(5.f).location.x, 105.f, 1e-3);

    // New nodes rebuild the curves in place, growing and shrinking their list.
    t.SetNodes({Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 10}, {0, 0, 1}), Node({0, 0, 30}, {0, 0, 1})});
    EXPECT_EQ(t.Curves().size(), 2u);
    EXPECT_NEAR(t.Length(), 30.f, 1e-3);
    // The object's position and rotation still apply to nodes set afterwards: 100 + 20.
    EXPECT_NEAR(t.GetSampleAtDistance(20.f).location.x, 120.f, 1e-3);
    t.SetNodes({Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 4}, {0, 0, 1})});
    EXPECT_EQ(t.Curves().size(), 1u);
    EXPECT_NEAR(t.Length(), 4.f, 1e-4);
    EXPECT_NEAR(t.GetSampleAtDistance(4.f).location.x, 104.f, 1e-3);
}

TEST_F(TrackSplineTest, DistancesOutsideTheTrackSampleItsEndsWithOneWarning) {
    TrackSpline& t = MakeTrack({Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 10}, {0, 0, 1})});
    EXPECT_NEAR(t.GetSampleAtDistance(-3.f).location.z, 0.f, 1e-4);
    EXPECT_NEAR(t.GetSampleAtDistance(30.f).location.z, 10.f, 1e-4);
    // Both calls above were out of range, one at each end, yet they share a single warning.
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "outside the track"), 1);
    // A track without nodes has no curve to clamp to; it reports length 0 and samples the origin.
    TrackSpline& empty = MakeTrack({});
    EXPECT_EQ(empty.Length(), 0.f);
    EXPECT_EQ(empty.GetSampleAtDistance(1.f).location, Vector3(0));
}

} // namespace
