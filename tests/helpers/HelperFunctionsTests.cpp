// Helper functions: tolerances, interpolation, vectors, geometry, .NET-style texts, weighted random
// choice and tag searches of the scene tree, mostly as tables of cases.
#include "EngineFixture.h"

#include "helpers/HelperFunctions.h"
#include "helpers/LayerMaskExtension.h"
#include "helpers/RandomArrayFunctions.h"
#include "helpers/TimeSpan.h"
#include "helpers/Vector2Extension.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using engine::Bounds;
using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using helpers::HelperFunctions;
using testing_support::EngineFixture;
using TimeFormat = helpers::HelperFunctions::TimeFormat;

namespace {

// Runs the helpers over tables of inputs and expected results, where a failing row prints its
// values or a label. Random helpers are checked in two ways: by replaying a seed and making the
// same draws by hand, and by counting many draws against the weights. Tests that create scene
// objects use a fixture with a running engine, and the rest are plain functions of their input.
// Many rows sit on a boundary, such as a tie in rounding, a touching edge or the largest integer,
// because that is where a changed implementation would first differ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares each component to within 1e-5, for results that carry rounding error from rotations or
// matrices. The label tells which check failed.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The difference must be smaller than the tolerance, not equal to it. With tolerance 0 even equal
// values fail, as 0 < 0 is false, while the smallest positive float is enough to accept them.
TEST(HelperFunctionsCompare, TolerancesAreStrict) {
    struct Case {
        float a, b, epsilon;
        bool expected;
    };
    const Case cases[] = {
        {1.f, 1.f, 0.f, false}, // equal values, zero tolerance
        {1.f, 1.f, std::numeric_limits<float>::denorm_min(), true},
        {1.f, 1.005f, 0.01f, true},
        {1.f, 0.995f, 0.01f, true},
        {0.f, 0.02f, 0.01f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::CompareFloat(c.a, c.b, c.epsilon), c.expected) << c.a << " " << c.b;
    }
    EXPECT_FALSE(HelperFunctions::CompareVector2({1, 1}, {1, 1}, 0.f));
    EXPECT_TRUE(HelperFunctions::CompareVector2({0, 0}, {0.3f, 0.4f}, 0.51f)); // distance 0.5
    EXPECT_FALSE(HelperFunctions::CompareVector2({0, 0}, {0.3f, 0.4f}, 0.49f));
    EXPECT_TRUE(HelperFunctions::CompareVector3({0, 0, 0}, {0, 0.3f, 0.4f}, 0.51f));
    // The offsets 0.3 and 0.4 give a length of 0.5, so 0.51 accepts and 0.49 refuses. The distance
    // counts as a whole, since each component alone would pass at 0.49.
    EXPECT_FALSE(HelperFunctions::CompareVector3({0, 0, 0}, {0.3f, 0, 0.4f}, 0.49f));

    const Color base(0.5f, 0.5f, 0.5f, 1.f);
    // The default tolerance lies between the 0.0005 accepted here and the 0.002 refused below. The
    // bool leaves alpha out of the comparison: the same colour with alpha 0 fails without it and
    // passes with it.
    EXPECT_TRUE(HelperFunctions::CompareColors(base, Color(0.5005f, 0.5f, 0.4995f, 1.f), false));
    EXPECT_FALSE(HelperFunctions::CompareColors(base, Color(0.5f, 0.502f, 0.5f, 1.f), false));
    EXPECT_FALSE(HelperFunctions::CompareColors(base, Color(0.5f, 0.5f, 0.5f, 0.f), false));
    EXPECT_TRUE(HelperFunctions::CompareColors(base, Color(0.5f, 0.5f, 0.5f, 0.f), true));
    EXPECT_TRUE(HelperFunctions::CompareColors(base, Color(0.55f, 0.5f, 0.5f, 1.f), false, 0.1f));
}

// The large start value makes the precision visible: the two forms of 1 - t differ by about
// 2.2e-8, which 1e10 turns into a difference of about 224.
TEST(HelperFunctionsInterpolation, LerpDoubleTakesOneMinusTInSinglePrecisionAndDoesNotClamp) {
    // 1 - 0.1f in float is 0.89999998; in double it would be 0.8999999985.
    EXPECT_EQ(HelperFunctions::LerpDouble(1e10, 0.0, 0.1f), static_cast<double>(0.9f) * 1e10);
    EXPECT_DOUBLE_EQ(HelperFunctions::LerpDouble(10.0, 20.0, 0.5f), 15.0);
    // Outside 0 to 1 the line simply goes on: 10 * (1 - 2) + 20 * 2 = 30, and for t = -1, 10 * 2 -
    // 20 = 0.
    EXPECT_DOUBLE_EQ(HelperFunctions::LerpDouble(10.0, 20.0, 2.f), 30.0);
    EXPECT_DOUBLE_EQ(HelperFunctions::LerpDouble(10.0, 20.0, -1.f), 0.0);

    // 5 lies halfway from 0 to 10 and maps halfway from 100 to 200. In the reversed range below,
    // (2 - 4) / (0 - 4) = 0.5.
    EXPECT_FLOAT_EQ(HelperFunctions::Remap(5.f, 0.f, 10.f, 100.f, 200.f), 150.f);
    EXPECT_FLOAT_EQ(HelperFunctions::Remap(20.f, 0.f, 10.f, 100.f, 200.f), 300.f); // not clamped
    EXPECT_FLOAT_EQ(HelperFunctions::Remap(2.f, 4.f, 0.f, 0.f, 1.f), 0.5f);        // reversed range

    EXPECT_EQ(HelperFunctions::Clamp(5, 0, 3), 3);
    EXPECT_EQ(HelperFunctions::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(HelperFunctions::Clamp(2, 0, 3), 2);
    // Clamping needs only an ordering, so strings work too: "m" sorts after the upper limit "k".
    EXPECT_EQ(HelperFunctions::Clamp(std::string("m"), std::string("a"), std::string("k")), "k");
}

TEST(HelperFunctionsVectors, ConversionsAnglesAndRotations) {
    EXPECT_EQ(HelperFunctions::ToVector3({1, 2}), Vector3(1, 2, 0));
    // The XZ helpers treat the ground plane as 2D: the second 2D component pairs with z, and y is
    // dropped or set to 0.
    EXPECT_EQ(HelperFunctions::ToXZ2D({1, 2, 3}), Vector2(1, 3));
    EXPECT_EQ(HelperFunctions::ToXZ3D({1, 2}), Vector3(1, 0, 2));

    struct AngleCase {
        float degrees;
        Vector2 direction;
    };
    // Angles count from the x axis towards y. The table serves both directions of the conversion,
    // so the angle read back is signed: straight down is -90, not 270.
    const AngleCase angles[] = {
        {0, {1, 0}}, {90, {0, 1}}, {180, {-1, 0}}, {-90, {0, -1}}, {45, {0.70710678f, 0.70710678f}}};
    for (const AngleCase& c : angles) {
        const Vector2 v = HelperFunctions::GetVector2ByAngle(c.degrees);
        EXPECT_NEAR(v.x, c.direction.x, 1e-6f) << c.degrees;
        EXPECT_NEAR(v.y, c.direction.y, 1e-6f) << c.degrees;
        // The factor 3 shows that the length of the vector has no influence on its angle.
        EXPECT_NEAR(HelperFunctions::GetAngleByVector2(c.direction * 3.f), c.degrees, 1e-4f) << c.degrees;
        // Counter-clockwise: the x axis turned by the angle.
        const Vector2 turned = helpers::Vector2Extension::Rotate({2, 0}, c.degrees);
        EXPECT_NEAR(turned.x, 2.f * c.direction.x, 1e-5f) << c.degrees;
        EXPECT_NEAR(turned.y, 2.f * c.direction.y, 1e-5f) << c.degrees;
    }
    // A quarter turn takes (x, y) to (-y, x), here (1, 2) to (-2, 1). This adds a start vector
    // that is not on an axis.
    const Vector2 turned = helpers::Vector2Extension::Rotate({1, 2}, 90.f);
    EXPECT_NEAR(turned.x, -2.f, 1e-5f);
    EXPECT_NEAR(turned.y, 1.f, 1e-5f);

    // 90 degrees about y takes +x to -z in a left-handed world.
    ExpectNear(HelperFunctions::RotatePointAroundPivot({2, 5, 0}, {1, 5, 0}, engine::Quat::Euler(0, 90, 0)),
               {1, 5, -1}, "rotate about pivot");
}

// The grid has a step of 1, and a half goes to the even neighbour: 0.5 gives 0, 1.5 gives 2 and
// 2.5 gives 2 again. Floats near 1e7 are 1 apart, so 1e7f + 0.5f is already 1e7 before the call
// and must stay there.
TEST(HelperFunctionsVectors, SnapToGridRoundsHalvesToEven) {
    struct Case {
        Vector3 position, snapped;
    };
    const Case cases[] = {
        {{0.5f, 1.5f, -0.5f}, {0, 2, 0}},
        {{2.5f, 3.5f, -2.5f}, {2, 4, -2}},
        {{2.6f, -2.6f, 1.49f}, {3, -3, 1}},
        {{-1.5f, 7.f, 1e7f + 0.5f}, {-2, 7, 1e7f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::SnapPositionToGrid(c.position), c.snapped) << engine::ToString(c.position);
    }
}

// The same seed replays the same two numbers, so drawing the radius first would give a different
// vector. The helper takes the radius range before the angle range, the reverse of the order in
// which it draws.
TEST(HelperFunctionsRandom, RandomVectorDrawsTheAngleFirstThenTheRadius) {
    engine::Random::InitState(42);
    const float angle = engine::Random::Range(10.f, 80.f);
    const float radius = engine::Random::Range(2.f, 3.f);
    engine::Random::InitState(42);
    const Vector2 v = HelperFunctions::GetRandomVector(2.f, 3.f, 10.f, 80.f);
    EXPECT_NEAR(v.x, std::cos(angle * engine::Mathf::kDeg2Rad) * radius, 1e-5f);
    EXPECT_NEAR(v.y, std::sin(angle * engine::Mathf::kDeg2Rad) * radius, 1e-5f);

    // Angles from 0 to 90 degrees keep both components positive. The small allowance is needed
    // because the cosine of 90 degrees in float can come out slightly below zero.
    for (int i = 0; i < 500; ++i) {
        const Vector2 d = HelperFunctions::GetRandomVector(1.f, 2.f, 0.f, 90.f);
        EXPECT_GE(glm::length(d), 1.f - 1e-5f);
        EXPECT_LE(glm::length(d), 2.f + 1e-5f);
        EXPECT_GE(d.x, -1e-5f);
        EXPECT_GE(d.y, -1e-5f);
    }
}

// A point slides along v until its y is 4, and the length of v cancels out. With v = (1, -2, 3),
// the point (3, 10, -2) needs (10 - 4) / -2 = -3 steps back, which lands on (6, 4, 7).
TEST(HelperFunctionsGeometry, ObliqueProjectionMovesPointsAlongTheDirectionOntoThePlane) {
    const Vector3 v = glm::normalize(Vector3(1, -2, 3));
    const engine::Matrix4x4 m = HelperFunctions::CreateMatrixToMovePointOntoXZPlane(v, 4.f);
    // The points lie below, above and exactly on the plane. The last has to stay where it is.
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, 10, -2), Vector3(-1, 4, 7)}) {
        const Vector3 moved = Vector3(m * engine::Vector4(p, 1.f));
        ExpectNear(moved, p - v * (p.y - 4.f) / v.y, "projection");
        EXPECT_NEAR(moved.y, 4.f, 1e-5f);
    }

    // A horizontal direction never reaches the plane, and the formula would divide by y = 0. The
    // helper answers with the identity matrix and an error. The capture must exist before the call
    // to record that error.
    engine::LogCapture log;
    const engine::Matrix4x4 flat = HelperFunctions::CreateMatrixToMovePointOntoXZPlane({1, 0, 0}, 4.f);
    EXPECT_EQ(flat, engine::Matrix4x4(1.f));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "non-zero y"));
}

// Despite its name, Contains is true for any overlap, in either order of the arguments, and a
// shared border counts. A rectangle is x, y, width and height, so the first one ends at 10 and
// meets a second that starts at 10.
TEST(HelperFunctionsGeometry, RectangleOverlapCountsTouchingEdges) {
    struct Case {
        Rect one, two;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, true, "shared edge"},
        {{0, 0, 10, 10}, {10, 10, 5, 5}, true, "shared corner"},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, false, "disjoint in x"},
        {{0, 0, 10, 10}, {0, -6, 5, 5}, false, "disjoint in y"},
        {{0, 0, 10, 10}, {2, 2, 1, 1}, true, "small inside large"},
        {{2, 2, 1, 1}, {0, 0, 10, 10}, true, "large around small"},
        {{0, 0, 10, 10}, {5, 20, 1, 1}, false, "overlap in x only"},
    };
    // Both axes must overlap: the last row lies within 0 to 10 in x but starts at y = 20, and so
    // fails.
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::Contains(c.one, c.two), c.expected) << c.what;
    }
}

TEST(HelperFunctionsGeometry, SegmentAndCircleIntersections) {
    struct SegmentCase {
        Vector2 p1, p2, p3, p4;
        bool expected;
        const char* what;
    };
    // A shared end point counts, but parallel segments never do, even when they lie on one line
    // and share the stretch from 1 to 2. In the fourth row the lines would meet at (3, 0), one
    // unit past the end of the first segment.
    const SegmentCase segments[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, "crossing"},
        {{0, 2}, {2, 0}, {0, 0}, {2, 2}, true, "crossing, other orientation"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 5}, true, "touching at an end point"},
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false, "would cross beyond the end"},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, "parallel"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, "collinear and overlapping"},
    };
    for (const SegmentCase& c : segments) {
        EXPECT_EQ(HelperFunctions::CheckLineSegmentIntersection(c.p1, c.p2, c.p3, c.p4), c.expected)
            << c.what;
    }

    struct CircleCase {
        Vector2 a, b;
        bool expected;
        const char* what;
    };
    // What counts is meeting the circle's edge, not its area, so a segment wholly inside gives
    // false. The end points limit the test as well: the last segment stops at x = -2, while its
    // line would reach the edge at x = -1.
    const CircleCase circles[] = {
        // The circle: centre (0, 0), radius 1.
        {{-2, 0}, {2, 0}, true, "through"},  {{0, 0}, {2, 0}, true, "from inside out"},
        {{-2, 1}, {2, 1}, true, "tangent"},  {{-0.5f, 0}, {0.5f, 0}, false, "wholly inside"},
        {{-2, 2}, {2, 2}, false, "missing"}, {{-3, 0}, {-2, 0}, false, "stopping short"},
    };
    for (const CircleCase& c : circles) {
        EXPECT_EQ(HelperFunctions::CheckLineCircleIntersection(c.a, c.b, {0, 0}, 1.f), c.expected) << c.what;
    }
}

// For tests that create GameObjects or count logged errors, which need the engine and the log of
// the base fixture.
class HelperFunctionsSceneTest : public EngineFixture {};

TEST_F(HelperFunctionsSceneTest, CornersAndContainmentOfBoundsAndMeshes) {
    const Bounds box = Bounds::FromMinMax({-1, -2, -3}, {1, 2, 3});
    std::array<Vector3, 8> corners{};
    // The index of a corner reads as three binary digits, x then y then z, where 1 means the
    // maximum. Corner 5 is 101, which is (1, -2, 3). Callers that pick out single corners depend
    // on this order.
    HelperFunctions::GetCornersInWorldSpace(box, corners);
    const std::array<Vector3, 8> expected = {
        Vector3(-1, -2, -3), Vector3(-1, -2, 3), Vector3(-1, 2, -3), Vector3(-1, 2, 3),
        Vector3(1, -2, -3),  Vector3(1, -2, 3),  Vector3(1, 2, -3),  Vector3(1, 2, 3),
    };
    EXPECT_EQ(corners, expected);
    EXPECT_TRUE(HelperFunctions::IsObjectFullyInBounds(box, corners)); // boundary included
    // One point outside is enough to fail, and 2.01 is just past the top at y = 2.
    std::array<Vector3, 2> points = {Vector3(0, 0, 0), Vector3(0, 2.01f, 0)};
    EXPECT_FALSE(HelperFunctions::IsObjectFullyInBounds(box, points));

    engine::Mesh mesh;
    mesh.vertices = {{-1, -2, -3}, {1, 2, 3}, {0, 0, 0}};
    // The first two vertices are the extremes of the box above, so the mesh has the same bounds
    // and the expected corners can be used again.
    mesh.RecalculateBounds();
    GameObject* go = GameObject::Create("mesh");
    go->GetTransform().SetPosition({10, 0, 0});
    go->GetTransform().SetRotation(engine::Quat::Euler(0, 90, 0));
    go->GetTransform().SetLocalScale({2, 2, 2});
    std::array<Vector3, 8> world{};
    HelperFunctions::GetCornersInWorldSpace(mesh, go->GetTransform(), world);
    for (size_t i = 0; i < 8; ++i) {
        // The world corners keep the order of the local ones, so each index can be compared
        // through the transform.
        ExpectNear(world[i], go->GetTransform().TransformPoint(expected[i]), "mesh corner");
    }
    // The corners lie on the faces themselves, so this also demands that rounding in the transform
    // does not push them out.
    EXPECT_TRUE(HelperFunctions::IsObjectFullyInBounds(mesh, go->GetTransform(), world));
    // Corner 5 has the lowest y. The turn about y leaves heights alone and the scale doubles them,
    // so the bottom face is at -4 and the corner moves to -4.1.
    world[5] += Vector3(0, -0.1f, 0); // below the bottom face
    EXPECT_FALSE(HelperFunctions::IsObjectFullyInBounds(mesh, go->GetTransform(), world));

    // Too few places or points: an error, nothing written, and no containment claimed.
    std::array<Vector3, 7> small{};
    HelperFunctions::GetCornersInWorldSpace(box, small);
    EXPECT_EQ(small, (std::array<Vector3, 7>{}));
    EXPECT_FALSE(HelperFunctions::IsObjectFullyInBounds(mesh, go->GetTransform(), small));
    // The total covers the whole test: one error for each of the two calls with seven places, and
    // none from the calls before them.
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 2);
}

TEST(HelperFunctionsLayers, ContainsLayerWrapsTheLayerNumber) {
    struct Case {
        uint32_t mask;
        int layer;
        bool expected;
    };
    // The number is taken modulo 32: 35 acts as layer 3, 32 as layer 0 and -1 as layer 31. A
    // caller therefore gets an answer for an out-of-range layer rather than an error.
    const Case cases[] = {
        {1u << 3, 3, true},   {1u << 3, 4, false}, {1u << 3, 35, true},     {1u << 31, 31, true},
        {1u << 31, -1, true}, {1u, 32, true},      {0xFFFFFFFFu, 17, true}, {0u, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helpers::LayerMaskExtension::ContainsLayer(engine::LayerMask(c.mask), c.layer), c.expected)
            << "mask " << c.mask << " layer " << c.layer;
    }
}

TEST(HelperFunctionsTexts, GeneralNumberTextIsTheShortestRoundTripForm) {
    struct Case {
        double number;
        const char* text;
    };
    // A large number is written out while its integer digits number no more than 15 or, if larger,
    // its count of significant digits. So 1e14 with 15 places is written out and 1e15 with 16 is
    // not. Small numbers switch to an exponent below 0.0001, and exponents have at least two
    // digits.
    const Case cases[] = {
        {2.5, "2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {-60.0, "-60"},
        {1234567.0, "1234567"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1e20, "1E+20"},
        {12345678901234567.0, "12345678901234568"}, // 17 digits: fixed up to the digit count
        {123456789012345680.0, "1.2345678901234568E+17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {1e100, "1E+100"},
        {5e-324, "5E-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::FormatIdleGameGold(c.number), c.text) << c.text;
        // The second argument makes no difference to the text of these cases.
        EXPECT_EQ(HelperFunctions::FormatIdleGameGold(c.number, false), c.text) << c.text;
    }
}

TEST(HelperFunctionsTexts, LongNumbersGetGroupSeparators) {
    struct Case {
        int64_t number;
        const char* text;
    };
    // The smallest value is the hard one: its magnitude does not fit in int64_t, so code that
    // negates first and then formats would overflow.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1234567, "-1,234,567"},
        {100000, "100,000"},
        {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::FormatLongNumber(c.number), c.text);
    }
}

TEST(HelperFunctionsTexts, TimesDropTheLargerUnitsTheFormatDoesNotShow) {
    struct Case {
        int64_t ms;
        TimeFormat format;
        const char* text;
    };
    // 3,725,000 ms is 1 h, 2 min and 5 s. A negative time carries the minus sign on each unit, not
    // once in front. A value outside the enum gives an empty text.
    const Case cases[] = {
        {3'725'000, TimeFormat::HoursMinutesSeconds, "01:02:05"},
        {90'000'000, TimeFormat::HoursMinutesSeconds, "01:00:00"}, // 25 hours: the day is dropped
        {3'725'000, TimeFormat::MinutesSeconds, "02:05"},
        {3'725'000, TimeFormat::Seconds, "05"},
        {0, TimeFormat::HoursMinutesSeconds, "00:00:00"},
        {59'999, TimeFormat::MinutesSeconds, "00:59"}, // milliseconds are cut, not rounded
        {-3'725'000, TimeFormat::HoursMinutesSeconds, "-01:-02:-05"},
        {3'725'000, static_cast<TimeFormat>(7), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::FormatTime(c.ms, c.format), c.text) << c.ms;
    }

    // One day, 02:03:04 and 500 ms. The day and the milliseconds must both disappear without
    // changing the other units.
    const helpers::TimeSpan span(1, 2, 3, 4, 500);
    EXPECT_EQ(HelperFunctions::FormatTimeSpanHHMMSS(span), "02:03:04");
    EXPECT_EQ(HelperFunctions::FormatTimeSpanMMSS(span), "03:04");
    EXPECT_EQ(HelperFunctions::FormatTimeSpanHHMMSS(helpers::TimeSpan::FromMilliseconds(-3'725'000)),
              "-01:-02:-05");
    EXPECT_EQ(helpers::TimeSpan::FromMilliseconds(std::numeric_limits<int64_t>::max()).Ticks(),
              std::numeric_limits<int64_t>::max()); // saturates instead of overflowing
}

TEST(HelperFunctionsTexts, TwoDecimalTextRoundsHalfAwayFromZeroAndDropsZeroDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    // Decimals come in pairs or not at all: 0.1 becomes 0.10, while 2.999 rounds to 3.00 and loses
    // both zeros. The value is first taken to 15 digits, so 2.675, stored slightly below the tie,
    // still rounds up to 2.68. A result of zero has no minus sign, as -0.001 shows.
    const Case cases[] = {
        {2.5, "2.50"},
        {3.0, "3"},
        {2.999, "3"},
        {-1.999, "-2"},
        {0.1, "0.10"},
        {-2.5, "-2.50"},
        {1.005, "1.01"}, // 1.00499999999999989 as a double, 1.00500000000000 to 15 digits
        {2.675, "2.68"},
        {0.125, "0.13"},
        {0.005, "0.01"},
        {0.004, "0"},
        {-0.001, "0"},
        {99.995, "100"},
        {1234567.891, "1234567.89"}, // no group separators
        {1e20, "100000000000000000000"},
        {kNaN, "NaN"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::FormatDouble(c.value), c.text) << c.text;
    }
}

TEST(HelperFunctionsTexts, PercentTextRoundsTheExactValueWithTiesToEven) {
    struct Case {
        float value;
        const char* text;
    };
    // The float is widened before the multiplication by 100, which keeps its tiny excess or
    // shortfall. 12.345f is slightly more than 12.345, so it gives 1,235, where an exact 1234.5
    // would go to the even 1,234. NaN and infinity get no percent sign.
    const Case cases[] = {
        {0.25f, "25 %"},
        {1.f, "100 %"},
        {0.f, "0 %"},
        {-0.25f, "-25 %"},
        {0.125f, "12 %"}, // an exact tie
        {0.025f, "3 %"},  // 2.50000004 exactly, though 0.025f * 100 in float is 2.5
        {0.015f, "1 %"},  // 1.49999997
        {12.345f, "1,235 %"},
        {1e6f, "100,000,000 %"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperFunctions::FormatFloatPercentage(c.value), c.text) << c.text;
    }
}

// A list whose objects are their own indices, so that a pick can be counted directly. The returned
// pointers point into m_values, which is filled in the constructor and not resized afterwards, so
// they stay valid as long as the list lives.
class WeightedList final : public helpers::IRandomArray<const int> {
public:
    explicit WeightedList(std::vector<float> weights) : m_weights(std::move(weights)) {
        for (size_t i = 0; i < m_weights.size(); ++i) {
            m_values.push_back(static_cast<int>(i));
        }
    }
    int GetLength() const override { return static_cast<int>(m_weights.size()); }
    float GetChance(int i) const override { return m_weights[static_cast<size_t>(i)]; }
    const int* GetObject(int i) override { return &m_values[static_cast<size_t>(i)]; }

private:
    std::vector<float> m_weights;
    std::vector<int> m_values;
};

/// How often each entry (and, last, the null result) was chosen in n draws.
std::vector<int> Histogram(WeightedList& list, bool allowNull, int n) {
    // One slot more than there are entries. The last one counts the null results.
    std::vector<int> counts(static_cast<size_t>(list.GetLength()) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int* picked = helpers::RandomArrayFunctions::PickRandomObject(list, allowNull);
        ++counts[picked ? static_cast<size_t>(*picked) : counts.size() - 1];
    }
    return counts;
}

TEST(HelperFunctionsRandom, PickRandomObjectFollowsTheWeights) {
    engine::Random::InitState(7);
    // With nothing to choose from the result is null, even when null is not allowed, so callers
    // still have to check for it.
    WeightedList empty({});
    EXPECT_EQ(helpers::RandomArrayFunctions::PickRandomObject(empty, false), nullptr);
    EXPECT_EQ(helpers::RandomArrayFunctions::PickRandomObject(empty, true), nullptr);

    // All weights 0: the draw of 0 lands on the first entry's empty range; with null allowed, no
    // entry passes its test (unless a draw of exactly 0 comes up, which this seed does not give).
    WeightedList zeros({0.f, 0.f, 0.f});
    EXPECT_EQ(Histogram(zeros, false, 200), (std::vector<int>{200, 0, 0, 0}));
    EXPECT_EQ(Histogram(zeros, true, 200), (std::vector<int>{0, 0, 0, 200}));

    // Proportional to the weights; zero-weight entries after the first are never chosen.
    WeightedList weights({0.f, 1.f, 0.f, 3.f});
    // The weights add up to 4, so 4000 draws should give about 1000 and 3000. The standard
    // deviation is about 27, which makes 120 a margin of more than four.
    const std::vector<int> counts = Histogram(weights, false, 4000);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[2], 0);
    EXPECT_NEAR(counts[1], 1000, 120);
    EXPECT_NEAR(counts[3], 3000, 120);

    // With null allowed, the per-entry tests decide only whether there is a result.
    WeightedList sure({1.f, 0.f});
    EXPECT_EQ(Histogram(sure, true, 200), (std::vector<int>{200, 0, 0}));
    WeightedList coin({0.5f});
    // A single weight of 0.5 is a chance, not a share: about half the draws give null. With null
    // not allowed, the only entry would have the whole weight.
    const std::vector<int> flips = Histogram(coin, true, 4000);
    EXPECT_NEAR(flips[0], 2000, 150);
    EXPECT_EQ(flips[0] + flips[1], 4000);
}

TEST_F(HelperFunctionsSceneTest, TagSearchesWalkDepthFirstAndFilterOnTheFoundObject) {
    // root(T) ─ a(T) ─ a1(T, inactive) ─ a1x(T)
    //         ├ b(inactive) ─ b1(T)
    //         └ c(T)
    GameObject* root = GameObject::Create("root");
    root->SetTag("T");
    GameObject* a = GameObject::Create("a", &root->GetTransform());
    GameObject* a1 = GameObject::Create("a1", &a->GetTransform());
    GameObject* a1x = GameObject::Create("a1x", &a1->GetTransform());
    GameObject* b = GameObject::Create("b", &root->GetTransform());
    GameObject* b1 = GameObject::Create("b1", &b->GetTransform());
    GameObject* c = GameObject::Create("c", &root->GetTransform());
    // The object b is left out and keeps its default tag, so it must not appear in a result
    // although the search passes through it.
    for (GameObject* go : {a, a1, a1x, b1, c}) {
        go->SetTag("T");
    }
    // Only these two flags are cleared. The objects a1x and b1 stay active themselves but are
    // inactive in the hierarchy through their parents.
    a1->SetActive(false);
    b->SetActive(false);

    using List = std::vector<GameObject*>;
    List active;
    HelperFunctions::FindChildrenByTag(active, *root, "T", false);
    // Having its own flag set is not enough: a1x and b1 are missing because a parent is inactive.
    // The start object is not a result either, although root carries the tag.
    EXPECT_EQ(active, (List{a, c}));
    List all{root}; // appends to what the list holds
    HelperFunctions::FindChildrenByTag(all, *root, "T", true);
    // Depth first means that the whole branch under a comes before b1 and c. Root appears only
    // because the list already held it.
    EXPECT_EQ(all, (List{root, a, a1, a1x, b1, c}));

    EXPECT_EQ(HelperFunctions::FindGameObjectWithTagWithinChildren(*root, "T"), a);
    // The child b1 has the tag, but its parent b is inactive, so it is found only when inactive
    // objects are included.
    EXPECT_EQ(HelperFunctions::FindGameObjectWithTagWithinChildren(*b, "T"), nullptr);
    EXPECT_EQ(HelperFunctions::FindGameObjectWithTagWithinChildren(*b, "T", true), b1);
    EXPECT_EQ(HelperFunctions::FindGameObjectWithTagWithinChildren(*root, "Missing", true), nullptr);
    EXPECT_EQ(HelperFunctions::FindGameObjectsWithTagWithinChildren(*a, "T", true), (List{a1, a1x}));

    // This writes the flag of the start object and of each descendant, unlike SetActive, which
    // left the flag of a1x alone.
    HelperFunctions::SetActiveRecursivelyExt(*root, false);
    for (GameObject* go : {root, a, a1, a1x, b, b1, c}) {
        EXPECT_FALSE(go->ActiveSelf()) << go->Name();
    }
    HelperFunctions::SetActiveRecursivelyExt(*a, true);
    EXPECT_TRUE(a1x->ActiveSelf());
    EXPECT_FALSE(a1x->ActiveInHierarchy()); // root is still inactive
    // The object b1 is outside the branch under a, so the second call must not reach it.
    EXPECT_FALSE(b1->ActiveSelf());
}

} // namespace
