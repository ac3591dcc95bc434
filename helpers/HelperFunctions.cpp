// HelperFunctions: number and time texts follow .NET's formatting rules in the invariant English
// culture ("," groups, "." decimals, the same rounding), digit for digit; the rest is plain
// arithmetic on the engine's math types.
#include "helpers/HelperFunctions.h"

#include "helpers/TimeSpan.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace helpers {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kCornerCount = 8;

/// A finite non-negative decimal 0.d1d2...dn × 10^scale, without trailing zeros; no digits for 0.
struct DecimalDigits {
    char digits[24];
    int count = 0;
    int scale = 0;
};

/// Parses printf/to_chars scientific text of a finite, non-negative value ("d[.ddd]e±XX").
DecimalDigits ParseScientific(const char* text) {
    DecimalDigits d;
    const char* p = text;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && d.count < static_cast<int>(sizeof d.digits)) {
            d.digits[d.count++] = *p;
        }
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (d.count > 0 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
    d.scale = d.count > 0 ? exponent + 1 : 0;
    return d;
}

/// The fewest digits that read back as the same double.
DecimalDigits ShortestDigits(double magnitude) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text - 1, magnitude, std::chars_format::scientific);
    *result.ptr = '\0';
    return ParseScientific(text);
}

/// The value correctly rounded to 15 significant digits, as .NET prepares doubles for custom formats.
DecimalDigits FifteenDigits(double magnitude) {
    char text[64];
    std::snprintf(text, sizeof text, "%.14e", magnitude);
    return ParseScientific(text);
}

/// Keeps the digits before position keep (counted from the first digit), rounding the rest half
/// away from zero on the decimal digits, as .NET's custom formats do.
void RoundHalfUp(DecimalDigits& d, int keep) {
    if (keep < 0) {
        // Every digit lies beyond the last place kept, by more than one place: the value is 0.
        d.count = 0;
        d.scale = 0;
        return;
    }
    if (keep >= d.count) {
        return;
    }
    int i = keep;
    if (d.digits[i] >= '5') {
        while (i > 0 && d.digits[i - 1] == '9') {
            --i;
        }
        if (i > 0) {
            ++d.digits[i - 1];
        } else {
            d.digits[0] = '1';
            i = 1;
            ++d.scale;
        }
    } else {
        while (i > 0 && d.digits[i - 1] == '0') {
            --i;
        }
    }
    d.count = i;
    if (d.count == 0) {
        d.scale = 0;
    }
}

const char* SpecialValueText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return nullptr;
}

/// Digits of a non-negative whole number with "," between groups of three.
std::string GroupThousands(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

/// At least two digits, a leading "-" for negative values (the "D2" and "00" formats of integers).
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, value < 0 ? "-%02d" : "%02d", std::abs(value));
    return text;
}

/// Rounds to the nearest integer, halves to the even neighbour, whatever the FPU rounding mode.
float RoundHalfToEven(float v) {
    if (std::fabs(v - std::trunc(v)) == 0.5f) {
        return 2.f * std::round(v * 0.5f);
    }
    return std::round(v);
}

template <class Visit>
bool VisitTaggedDescendants(const engine::GameObject& parent, std::string_view tag, bool findDisabled,
                            Visit& visit) {
    // Index loop re-reading the count: a hook run elsewhere may add children while we walk.
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        engine::GameObject* child = parent.ChildAt(i);
        if (child->CompareTag(tag) && (findDisabled || child->ActiveInHierarchy())) {
            if (!visit(*child)) {
                return false;
            }
        }
        if (child->ChildCount() > 0 && !VisitTaggedDescendants(*child, tag, findDisabled, visit)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool HelperFunctions::CompareFloat(float a, float b, float epsilon) {
    return std::fabs(a - b) < epsilon;
}

bool HelperFunctions::CompareVector2(const Vector2& a, const Vector2& b, float epsilon) {
    const Vector2 d = a - b;
    return glm::dot(d, d) < epsilon * epsilon;
}

bool HelperFunctions::CompareVector3(const Vector3& a, const Vector3& b, float epsilon) {
    const Vector3 d = a - b;
    return glm::dot(d, d) < epsilon * epsilon;
}

bool HelperFunctions::CompareColors(const engine::Color& a, const engine::Color& b, bool ignoreAlpha,
                                    float epsilon) {
    return std::fabs(a.r - b.r) < epsilon && std::fabs(a.g - b.g) < epsilon &&
           std::fabs(a.b - b.b) < epsilon && (ignoreAlpha || std::fabs(a.a - b.a) < epsilon);
}

double HelperFunctions::LerpDouble(double a, double b, float t) {
    const float oneMinusT = 1.f - t;
    return static_cast<double>(oneMinusT) * a + static_cast<double>(t) * b;
}

float HelperFunctions::Remap(float value, float from1, float to1, float from2, float to2) {
    return from2 + (value - from1) / (to1 - from1) * (to2 - from2);
}

Vector2 HelperFunctions::GetVector2ByAngle(float angleDeg) {
    const float radians = angleDeg * engine::Mathf::kDeg2Rad;
    return {std::cos(radians), std::sin(radians)};
}

float HelperFunctions::GetAngleByVector2(const Vector2& vec) {
    return std::atan2(vec.y, vec.x) * engine::Mathf::kRad2Deg;
}

Vector3 HelperFunctions::RotatePointAroundPivot(const Vector3& point, const Vector3& pivot,
                                                const engine::Quaternion& rotation) {
    return rotation * (point - pivot) + pivot;
}

Vector3 HelperFunctions::SnapPositionToGrid(const Vector3& position) {
    return {RoundHalfToEven(position.x), RoundHalfToEven(position.y), RoundHalfToEven(position.z)};
}

Vector2 HelperFunctions::GetRandomVector(float radiusMin, float radiusMax, float minAngle, float maxAngle) {
    // The angle is drawn before the radius; seeded runs depend on that order.
    const float angle = engine::Random::Range(minAngle, maxAngle) * engine::Mathf::kDeg2Rad;
    const float radius = engine::Random::Range(radiusMin, radiusMax);
    return Vector2(std::cos(angle), std::sin(angle)) * radius;
}

engine::Matrix4x4 HelperFunctions::CreateMatrixToMovePointOntoXZPlane(const Vector3& v, float y) {
    if (v.y == 0.f) {
        engine::Debug::LogError(
            "HelperFunctions: CreateMatrixToMovePointOntoXZPlane needs a direction with a "
            "non-zero y; returning the identity. direction: " +
            engine::ToString(v));
        return engine::Matrix4x4(1.f);
    }
    // GLM is column-major: m[column][row].
    engine::Matrix4x4 m(1.f);
    m[1][0] = -v.x / v.y;
    m[1][1] = 0.f;
    m[1][2] = -v.z / v.y;
    m[3][0] = v.x * y / v.y;
    m[3][1] = y;
    m[3][2] = v.z * y / v.y;
    return m;
}

bool HelperFunctions::Contains(const engine::Rect& one, const engine::Rect& two) {
    return two.x <= one.x + one.width && one.x <= two.x + two.width && two.y <= one.y + one.height &&
           one.y <= two.y + two.height;
}

bool HelperFunctions::CheckLineSegmentIntersection(const Vector2& p1, const Vector2& p2, const Vector2& p3,
                                                   const Vector2& p4) {
    const float d = (p2.y - p1.y) * (p3.x - p4.x) - (p2.x - p1.x) * (p3.y - p4.y);
    if (d == 0.f) {
        return false;
    }
    const float ua = (p1.x - p3.x) * (p3.y - p4.y) - (p1.y - p3.y) * (p3.x - p4.x);
    const float ub = (p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x);
    if (d > 0.f) {
        return ua >= 0.f && ua <= d && ub >= 0.f && ub <= d;
    }
    return ua <= 0.f && ua >= d && ub <= 0.f && ub >= d;
}

bool HelperFunctions::CheckLineCircleIntersection(const Vector2& a, const Vector2& b, const Vector2& centre,
                                                  float radius) {
    const Vector2 e = b - a;
    const Vector2 f = a - centre;
    const float qa = glm::dot(e, e);
    const float qb = 2.f * glm::dot(e, f);
    const float qc = glm::dot(f, f) - radius * radius;
    const float discriminant = qb * qb - 4.f * qa * qc;
    if (discriminant < 0.f) {
        return false;
    }
    const float root = std::sqrt(discriminant);
    const float t1 = (-qb - root) / (2.f * qa);
    if (t1 >= 0.f && t1 <= 1.f) {
        return true;
    }
    const float t2 = (-qb + root) / (2.f * qa);
    return t2 >= 0.f && t2 <= 1.f;
}

void HelperFunctions::GetCornersInWorldSpace(const engine::Bounds& bounds, std::span<Vector3> positions) {
    if (positions.size() < kCornerCount) {
        engine::Debug::LogError("HelperFunctions: GetCornersInWorldSpace needs room for 8 corners");
        return;
    }
    const Vector3 lo = bounds.Min();
    const Vector3 hi = bounds.Max();
    int i = 0;
    for (const float x : {lo.x, hi.x}) {
        for (const float y : {lo.y, hi.y}) {
            for (const float z : {lo.z, hi.z}) {
                positions[i++] = Vector3(x, y, z);
            }
        }
    }
}

void HelperFunctions::GetCornersInWorldSpace(const engine::Mesh& mesh, const engine::Transform& transform,
                                             std::span<Vector3> positions) {
    if (positions.size() < kCornerCount) {
        engine::Debug::LogError("HelperFunctions: GetCornersInWorldSpace needs room for 8 corners");
        return;
    }
    GetCornersInWorldSpace(mesh.GetBounds(), positions);
    for (int i = 0; i < kCornerCount; ++i) {
        positions[i] = transform.TransformPoint(positions[i]);
    }
}

bool HelperFunctions::IsObjectFullyInBounds(const engine::Bounds& bounds, std::span<const Vector3> corners) {
    for (const Vector3& corner : corners) {
        if (!bounds.Contains(corner)) {
            return false;
        }
    }
    return true;
}

bool HelperFunctions::IsObjectFullyInBounds(const engine::Mesh& mesh, const engine::Transform& transform,
                                            std::span<const Vector3> corners) {
    if (corners.size() < kCornerCount) {
        engine::Debug::LogError("HelperFunctions: IsObjectFullyInBounds needs 8 corners");
        return false;
    }
    const engine::Matrix4x4 worldToLocal = transform.WorldToLocalMatrix();
    for (int i = 0; i < kCornerCount; ++i) {
        const Vector3 local = Vector3(worldToLocal * engine::Vector4(corners[i], 1.f));
        if (!mesh.GetBounds().Contains(local)) {
            return false;
        }
    }
    return true;
}

std::string HelperFunctions::FormatIdleGameGold(double number, bool noExtraZeroes) {
    (void)noExtraZeroes;
    if (const char* special = SpecialValueText(number)) {
        return special;
    }
    std::string out = std::signbit(number) ? "-" : "";
    if (number == 0.0) {
        return out + "0";
    }
    const DecimalDigits d = ShortestDigits(std::fabs(number));
    // Fixed notation while the decimal point falls within max(digits, 15) places and the number is
    // at least 0.0001; scientific otherwise, with a signed exponent of at least two digits.
    const int maxDigits = std::max(d.count, 15);
    if (d.scale > maxDigits || d.scale < -3) {
        out += d.digits[0];
        if (d.count > 1) {
            out += '.';
            out.append(d.digits + 1, static_cast<size_t>(d.count - 1));
        }
        const int exponent = d.scale - 1;
        char text[16];
        std::snprintf(text, sizeof text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + text;
    }
    if (d.scale > 0) {
        for (int i = 0; i < d.scale; ++i) {
            out += i < d.count ? d.digits[i] : '0';
        }
        if (d.count > d.scale) {
            out += '.';
            out.append(d.digits + d.scale, static_cast<size_t>(d.count - d.scale));
        }
        return out;
    }
    out += "0.";
    out.append(static_cast<size_t>(-d.scale), '0');
    out.append(d.digits, static_cast<size_t>(d.count));
    return out;
}

std::string HelperFunctions::FormatLongNumber(int64_t number) {
    // Through the unsigned magnitude, so that the most negative value has a magnitude too.
    const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    const std::string grouped = GroupThousands(std::to_string(magnitude));
    return number < 0 ? "-" + grouped : grouped;
}

std::string HelperFunctions::FormatTime(int64_t timeMS, TimeFormat format) {
    // Split as a time span: components truncate toward zero, so negative times give negative parts.
    const int hours = static_cast<int>(timeMS / 3'600'000 % 24);
    const int minutes = static_cast<int>(timeMS / 60'000 % 60);
    const int seconds = static_cast<int>(timeMS / 1'000 % 60);
    switch (format) {
    case TimeFormat::HoursMinutesSeconds:
        return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
    case TimeFormat::MinutesSeconds:
        return TwoDigits(minutes) + ":" + TwoDigits(seconds);
    case TimeFormat::Seconds:
        return TwoDigits(seconds);
    }
    return {};
}

std::string HelperFunctions::FormatDouble(double value) {
    if (const char* special = SpecialValueText(value)) {
        return special;
    }
    DecimalDigits d;
    if (value != 0.0) {
        d = FifteenDigits(std::fabs(value));
        RoundHalfUp(d, d.scale + 2);
    }
    const std::string sign = std::signbit(value) && d.count > 0 ? "-" : "";
    std::string whole;
    for (int i = 0; i < d.scale; ++i) {
        whole += i < d.count ? d.digits[i] : '0';
    }
    if (whole.empty()) {
        whole = "0";
    }
    char decimals[2];
    for (int i = 0; i < 2; ++i) {
        const int index = d.scale + i;
        decimals[i] = index >= 0 && index < d.count ? d.digits[index] : '0';
    }
    if (decimals[0] == '0' && decimals[1] == '0') {
        // The text would end in "00": the whole number it shows. A value shown as 0 has no sign.
        return sign + whole;
    }
    return sign + whole + "." + decimals[0] + decimals[1];
}

std::string HelperFunctions::FormatTimeSpanHHMMSS(const TimeSpan& timeSpan) {
    return TwoDigits(timeSpan.Hours()) + ":" + TwoDigits(timeSpan.Minutes()) + ":" +
           TwoDigits(timeSpan.Seconds());
}

std::string HelperFunctions::FormatTimeSpanMMSS(const TimeSpan& timeSpan) {
    return TwoDigits(timeSpan.Minutes()) + ":" + TwoDigits(timeSpan.Seconds());
}

std::string HelperFunctions::FormatFloatPercentage(float value) {
    if (const char* special = SpecialValueText(value)) {
        return special;
    }
    // A float times 100 is exact in double; the exact value is then rounded with ties to even, as
    // .NET's standard formats round.
    const double percent = std::nearbyint(std::fabs(static_cast<double>(value) * 100.0));
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", percent);
    // .NET keeps the sign of a negative value that rounds to zero ("-0 %").
    return (std::signbit(value) ? "-" : "") + GroupThousands(digits) + " %";
}

void HelperFunctions::FindChildrenByTag(std::vector<engine::GameObject*>& list,
                                        const engine::GameObject& parent, std::string_view tag,
                                        bool findDisabled) {
    auto append = [&list](engine::GameObject& found) {
        list.push_back(&found);
        return true;
    };
    VisitTaggedDescendants(parent, tag, findDisabled, append);
}

engine::GameObject* HelperFunctions::FindGameObjectWithTagWithinChildren(const engine::GameObject& root,
                                                                         std::string_view tag,
                                                                         bool findDisabled) {
    engine::GameObject* first = nullptr;
    auto stopAtFirst = [&first](engine::GameObject& found) {
        first = &found;
        return false;
    };
    VisitTaggedDescendants(root, tag, findDisabled, stopAtFirst);
    return first;
}

std::vector<engine::GameObject*>
HelperFunctions::FindGameObjectsWithTagWithinChildren(const engine::GameObject& root, std::string_view tag,
                                                      bool findDisabled) {
    std::vector<engine::GameObject*> found;
    FindChildrenByTag(found, root, tag, findDisabled);
    return found;
}

void HelperFunctions::SetActiveRecursivelyExt(engine::GameObject& object, bool state) {
    object.SetActive(state);
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        SetActiveRecursivelyExt(*object.ChildAt(i), state);
    }
}

} // namespace helpers
