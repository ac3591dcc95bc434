/*
 * Supplies the engine's scalar, vector, rotation and box arithmetic as functions without shared
 * state. Degenerate input is mostly caught by thresholds, with a zero vector or the identity
 * rotation as the fallback. Vec3::Normalized returns exactly zero for a vector too short to have a
 * direction, and the rotation builders test for that. Angles are degrees at the interface and
 * radians inside. The smoothing functions keep their state in a velocity that the caller must
 * store between calls.
 */
#include "engine/core/Math.h"

#include <cstdio>

namespace engine {

Color Color::Lerp(Color from, Color to, float t) {
    t = Mathf::Clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

namespace Mathf {

// The tolerance grows with the larger value, about 0.001 near 1000, and has a fixed floor so that
// values near zero can still match.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.f);
}

// Moving 2 towards 10 by 3 gives 5. A negative maxDelta moves away from the target.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

float Repeat(float t, float length) {
    // floor, unlike fmod, wraps negatives upwards: t = -1 with length 5 gives -1 + 5 = 4. The
    // clamp absorbs rounding at the ends. length must not be zero.
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // With length 5, t = 7 is on the way back: 5 - |7 - 5| = 3.
    return length - std::fabs(t - length);
}

// Takes the short way round: 350 to 10 gives 20, and 10 to 350 gives 340 - 360 = -20.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    if (delta > 180.f) {
        delta -= 360.f;
    }
    return delta;
}

// Follows the target like a critically damped spring. velocity is both input and output, so use
// one variable per smoothed value.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the target closer: maxSpeed 10 and smoothTime 0.5 allow an offset of
    // 5 at most.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.f) == (output > originalTarget)) {
        output = originalTarget;
        // output equals the target by now, so the velocity ends at zero; the condition avoids 0 /
        // 0 on a zero step.
        velocity = deltaTime > 0.f ? (output - originalTarget) / deltaTime : 0.f;
    }
    return output;
}

} // namespace Mathf

namespace Vec3 {

Vector3 Normalized(const Vector3& v) {
    const float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector3(0);
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqr = glm::dot(v, v);
    // Comparing squares avoids the root when nothing needs clamping.
    if (sqr > maxLength * maxLength) {
        return v / std::sqrt(sqr) * maxLength;
    }
    return v;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 d = target - current;
    const float dist = glm::length(d);
    // The zero test prevents 0 / 0 below when maxDelta is negative.
    if (dist <= maxDelta || dist == 0.f) {
        return target;
    }
    return current + d / dist * maxDelta;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
    const float sqr = glm::dot(n, n);
    if (sqr < 1e-12f) {
        return v;
    }
    // Dividing by the squared length means n need not be a unit vector.
    return v - n * (glm::dot(v, n) / sqr);
}

float Angle(const Vector3& from, const Vector3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) {
        return 0.f;
    }
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(Mathf::Clamp(glm::dot(from, to) / denom, -1.f, 1.f)) * Mathf::kRad2Deg;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - targetIn;
    const Vector3 originalTarget = targetIn;
    // Clamps the length of the offset and not each axis, so the direction of travel is kept.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    const Vector3 target = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never overshoot the target.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.f) {
        output = originalTarget;
        velocity = deltaTime > 0.f ? (output - originalTarget) / deltaTime : Vector3(0);
    }
    return output;
}

} // namespace Vec3

namespace Quat {

Quaternion Euler(const Vector3& d) {
    const Vector3 r = d * Mathf::kDeg2Rad;
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    // Turns about z first, then x, then y. EulerAngles undoes exactly this order, so change both
    // together.
    return qy * qx * qz;
}

static float WrapDegrees(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) {
        a += 360.f;
    }
    // Adding 360 to a tiny negative such as -1e-6 rounds to 360 itself, which must become 0.
    if (a >= 360.f) {
        a -= 360.f;
    }
    return a;
}

Vector3 EulerAngles(const Quaternion& qIn) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // R = Ry * Rx * Rz; m[col][row].
    const float r12 = m[2][1];
    const float sx = Mathf::Clamp(-r12, -1.f, 1.f);
    float x = std::asin(sx);
    float y = 0.f;
    float z = 0.f;
    // Within about 0.26 degrees of straight up or down, the y and z turns share an axis and the
    // atan2 inputs fade towards zero.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn about the vertical axis.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {WrapDegrees(x * Mathf::kRad2Deg), WrapDegrees(y * Mathf::kRad2Deg),
            WrapDegrees(z * Mathf::kRad2Deg)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = Vec3::Normalized(axis);
    if (glm::dot(n, n) == 0.f) {
        return Identity();
    }
    return glm::angleAxis(degrees * Mathf::kDeg2Rad, n);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 z = Vec3::Normalized(forward);
    if (glm::dot(z, z) == 0.f) {
        return Identity();
    }
    // up is just a hint: y is rebuilt below from z and x, so up need not be perpendicular to
    // forward.
    Vector3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-12f) {
        // Forward parallel to up: choose any perpendicular right axis.
        x = glm::cross(std::fabs(z.y) < 0.9f ? Vec3::kUp : Vec3::kForward, z);
    }
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    glm::mat3 m;
    m[0] = x;
    m[1] = y;
    m[2] = z;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = Vec3::Normalized(from);
    const Vector3 b = Vec3::Normalized(to);
    if (glm::dot(a, a) == 0.f || glm::dot(b, b) == 0.f) {
        return Identity();
    }
    const float cosTheta = glm::dot(a, b);
    // For opposite directions the cross product vanishes and s nears zero, so a half turn about
    // some perpendicular axis is used.
    if (cosTheta < -0.999999f) {
        Vector3 axis = glm::cross(Vec3::kForward, a);
        if (glm::dot(axis, axis) < 1e-6f) {
            axis = glm::cross(Vec3::kRight, a);
        }
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const Vector3 axis = glm::cross(a, b);
    // s is twice the cosine of the half angle. At 90 degrees s = 1.414, so w = 0.707 and the axis
    // part has length 0.707.
    const float s = std::sqrt((1.f + cosTheta) * 2.f);
    return glm::normalize(Quaternion(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence fabs. Angles under roughly 0.16 degrees come out as 0,
    // which makes RotateTowards snap to its target.
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::kRad2Deg;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    float cosTheta = glm::dot(a, b);
    // Negating one end keeps the rotation but takes the shorter arc.
    if (cosTheta < 0.f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations the sine below approaches zero, so a plain blend replaces the
    // division.
    if (cosTheta > 1.f - 1e-6f) {
        return glm::normalize(Quaternion(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t),
                                         glm::mix(a.z, b.z, t)));
    }
    const float angle = std::acos(cosTheta);
    const float sa = std::sin(angle);
    const float wa = std::sin((1.f - t) * angle) / sa;
    const float wb = std::sin(t * angle) / sa;
    return glm::normalize(a * wa + b * wb);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.f) {
        return to;
    }
    // With 90 degrees between them and a limit of 30, t is 1/3; min stops it from passing the
    // target.
    return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

Quaternion Normalized(const Quaternion& q) {
    const float len = glm::length(q);
    return len > 1e-12f ? q / len : Identity();
}

} // namespace Quat

bool Bounds::Contains(const Vector3& p) const {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Boxes that merely touch count as intersecting.
bool Bounds::Intersects(const Bounds& o) const {
    const Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

// The current box stays part of the result, so start a running box from its first point.
void Bounds::Encapsulate(const Vector3& p) {
    *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 m = glm::mat4_cast(rotation);
    // Scaling the columns applies scale before rotation, and position comes last.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.f);
    return m;
}

std::string ToString(const Vector2& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", v.x, v.y);
    return buf;
}

std::string ToString(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

std::string ToString(const Quaternion& q) {
    char buf[128];
    // Prints w last, although the Quaternion constructor takes it first.
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
    return buf;
}

std::string ToString(const Color& c) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return buf;
}

} // namespace engine
