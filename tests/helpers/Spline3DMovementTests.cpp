// Track following: the advance at the ends, offsets, joining, and projection onto the nearest curve.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "helpers/Spline3DFunctions.h"
#include "helpers/Spline3DMovement.h"

using namespace engine;
using helpers::Spline3DFunctions;
using helpers::Spline3DMovement;
using testing_support::EngineFixture;

namespace {

// Moves a follower along short tracks with easy numbers and compares its distance and position
// with values worked out by hand. The fixture puts the follower under a straight 10-unit track,
// which it finds through its parent and joins at the nearest point in its first active frame.
// After that each frame advances the distance by speed times frame time and places the object at
// the matching track point. Tests that set the distance themselves therefore run one frame first.
// The projection tests also call the search directly on tracks with several curves.
SplineNode Node(Vector3 p, Vector3 tangent) {
    SplineNode n;
    n.position = p;
    n.tangent = tangent;
    return n;
}

class FollowerTest : public EngineFixture {
protected:
    /// A straight 10-unit track along z with a follower under it.
    void SetUp() override {
        EngineFixture::SetUp();
        track = GameObject::Create("track")->AddComponent<TrackSpline>();
        // The track starts at the origin and runs straight along z, so a distance along it equals
        // the z coordinate.
        track->SetNodes({Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 10}, {0, 0, 1})});
        GameObject* runner = GameObject::Create("runner", &track->GetTransform());
        runner->GetTransform().SetPosition({3, 5, 4}); // off the track: it snaps on when first active
        follower = runner->AddComponent<Spline3DMovement>();
    }
    TrackSpline* track = nullptr;
    Spline3DMovement* follower = nullptr;
};

TEST_F(FollowerTest, JoinsTheNearestPointWhenFirstActiveAndMovesBySpeed) {
    // At speed 0 the first frame only joins the track: from (3, 5, 4) the nearest point is (0, 0,
    // 4), which is distance 4.
    follower->m_speed = 0.f;
    Frames(1);
    EXPECT_NEAR(follower->m_currentDistance, 4.f, 1e-3);
    EXPECT_NEAR(follower->GetTransform().Position().x, 0.f, 1e-4);
    // Speed 0: whatever else moves the object, it goes back to its track point every frame.
    follower->GetTransform().SetPosition({7, 7, 7});
    Frames(1);
    EXPECT_NEAR(glm::length(follower->GetTransform().Position() - Vector3(0, 0, 4)), 0.f, 1e-3);
    follower->m_speed = 2.f;
    // 30 frames of 1/60 s at speed 2 cover 1 unit, from 4 to 5.
    Frames(30, 1.0 / 60.0);
    EXPECT_NEAR(follower->m_currentDistance, 5.f, 1e-3);
}

TEST_F(FollowerTest, TheEndsStopOrWrap) {
    struct Case {
        bool stopAtEnd;
        float start;
        float speed;
        float expectedDistance;
        bool expectedReachedEnd;
    };
    const Case cases[] = {
        {true, 9.9f, 12.f, 10.f - 0.001f, true}, // passes the end: stops just short of it
        {true, 0.1f, -12.f, 0.f, false},         // reaches the start: stops at 0, flag untouched
        {false, 9.9f, 12.f, 0.f, false},         // wraps to 0, overshoot dropped
        {false, 0.1f, -12.f, 10.f - 0.001f, false},
    };
    follower->m_speed = 0.f;
    Frames(1); // joins the track
    for (const Case& c : cases) {
        follower->m_stopAtEnd = c.stopAtEnd;
        // Cleared by hand for each case, so a flag set by an earlier case cannot carry over.
        follower->m_hasReachedEnd = false;
        follower->m_currentDistance = c.start;
        follower->m_speed = c.speed;
        // At speed 12 a step of 0.05 s covers 0.6 units. From 9.9 that would reach 10.5 and from
        // 0.1 backwards -0.5, so each case crosses an end within this one frame.
        Frames(1, 0.05);
        EXPECT_NEAR(follower->m_currentDistance, c.expectedDistance, 1e-4) << c.stopAtEnd << " " << c.speed;
        EXPECT_EQ(follower->m_hasReachedEnd, c.expectedReachedEnd);
    }
    // Stopped at the end, the flag stays set after the speed drops; progress is never exactly 1.
    follower->m_stopAtEnd = true;
    // A step of 0.25 would lead to 10.24, so the follower stops at 9.999.
    follower->m_currentDistance = 9.99f;
    follower->m_speed = 5.f;
    Frames(1, 0.05);
    follower->m_speed = 0.f;
    Frames(3);
    EXPECT_TRUE(follower->m_hasReachedEnd);
    // With a length of 10 this is 0.9999.
    EXPECT_FLOAT_EQ(follower->m_progress(),
                    (follower->m_splineLength() - 0.001f) / follower->m_splineLength());
}

TEST_F(FollowerTest, OffsetsLiftAlongWorldUpAndShiftToTheRight) {
    follower->m_yPosOffset = 1.f;
    follower->m_horizontalPosOffset = 2.f;
    // The samples keep their default location at the origin, so each result is the offset alone.
    SplineSample along;
    along.tangent = {0, 0, 1};
    SplineSample across;
    across.tangent = {1, 0, 0};
    const Vector3 a = follower->GetFinalLocation(along);
    const Vector3 b = follower->GetFinalLocation(across);
    // Right is the horizontal direction to the right of travel. Facing +z it is +x, which gives
    // (2, 1, 0); facing +x it is -z, which gives (0, 1, -2).
    EXPECT_EQ(a, Vector3(2, 1, 0));
    EXPECT_EQ(b, Vector3(0, 1, -2));
}

TEST_F(FollowerTest, ProjectionResultChangesNothing) {
    // The follower has to join its own track first, or there would be no track and distance for
    // the query to leave unchanged.
    Frames(1);
    auto* other = GameObject::Create("other")->AddComponent<TrackSpline>();
    other->SetNodes({Node({5, 0, 0}, {0, 0, 1}), Node({5, 0, 10}, {0, 0, 1})});
    // One unit from the other track and four from its own. The nearest point on the other track is
    // (5, 0, 6), at distance 6.
    follower->GetTransform().SetPosition({4, 0, 6});
    const Vector3 before = follower->GetTransform().Position();
    const float distanceBefore = follower->m_currentDistance;
    Vector3 position;
    Quaternion rotation;
    float distance = 0.f;
    follower->GetProjectOntoSplineResult(*other, position, rotation, distance);
    EXPECT_NEAR(position.x, 5.f, 1e-4);
    EXPECT_NEAR(distance, 6.f, 1e-3);
    // The query answers only through its output arguments: the track, the distance, the position
    // and the parent all stay as they were.
    EXPECT_EQ(follower->m_spline.Get(), track);
    EXPECT_EQ(follower->m_currentDistance, distanceBefore);
    EXPECT_EQ(follower->GetTransform().Position(), before);
    EXPECT_EQ(follower->GetTransform().Parent(), &track->GetTransform());
}

TEST_F(FollowerTest, AFollowerWithoutATrackSaysSoAndStaysPut) {
    GameObject* loner = GameObject::Create("Loner");
    loner->GetTransform().SetPosition({1, 2, 3});
    // The object has no parent, so the component finds no track to follow.
    loner->AddComponent<Spline3DMovement>();
    Frames(2);
    EXPECT_TRUE(m_log.Contains(
        LogLevel::Error,
        "Object 'Loner' with SplineMovement Component needs to have a parent with Spline Component!"));
    EXPECT_EQ(loner->GetTransform().Position(), Vector3(1, 2, 3));
}

TEST_F(EngineFixture, ProjectionTiesGoToTheEarlierCurveAndDistancesAddUp) {
    // Curves of 10, 15 and 10 along z; a point 4 units into the third curve.
    auto* t = GameObject::Create("t")->AddComponent<TrackSpline>();
    t->SetNodes({Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 10}, {0, 0, 1}), Node({0, 0, 25}, {0, 0, 1}),
                 Node({0, 0, 35}, {0, 0, 1})});
    float distance = 0.f;
    // The returned distance counts from the start of the track, 10 + 15 + 4 = 29, while
    // distanceInCurve counts from the start of the third curve.
    const SplineSample s = Spline3DFunctions::GetProjectionSample(*t, {1, 0, 29}, distance);
    EXPECT_NEAR(distance, 29.f, 2e-3);
    EXPECT_NEAR(s.distanceInCurve, 4.f, 2e-3);
    // A U-turn: (0, 0, 5) is 5 from both legs; the earlier curve wins.
    auto* u = GameObject::Create("u")->AddComponent<TrackSpline>();
    // The legs run at x = -5 and x = 5, and the curve joining them bulges away beyond z = 10, so
    // only the two legs tie.
    u->SetNodes({Node({-5, 0, 0}, {0, 0, 3}), Node({-5, 0, 10}, {0, 0, 3}), Node({5, 0, 10}, {0, 0, -3}),
                 Node({5, 0, 0}, {0, 0, -3})});
    Spline3DFunctions::GetProjectionSample(*u, {0, 0, 5}, distance);
    // A point on the last leg would lie beyond the whole first curve and the bend, so a distance
    // within the first curve's length proves which leg was chosen.
    EXPECT_LT(distance, u->Curves()[0].Length() + 1e-3f);
    TrackSpline* empty = GameObject::Create("e")->AddComponent<TrackSpline>();
    // The variable still holds the result of the U-turn search, so the zero below shows that a
    // track without nodes writes the output too.
    const SplineSample none = Spline3DFunctions::GetProjectionSample(*empty, {1, 2, 3}, distance);
    EXPECT_EQ(distance, 0.f);
    EXPECT_EQ(none.location, Vector3(0));
}

} // namespace
