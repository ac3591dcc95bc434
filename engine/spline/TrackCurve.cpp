/*
 * Turns a pair of track nodes into a cubic curve and samples it by curve parameter, by arc length
 * or by nearest point. Set must run first, and the constructor calls it: it derives the four
 * control points and the cumulative length table that the other methods read. A distance is turned
 * into a parameter through that table, while positions and directions come straight from the
 * control points. Both the distance and the projection queries end in GetSample, so their samples
 * are built the same way.
 */
#include "engine/spline/TrackCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quaternion SplineSample::Rotation() const {
    const Quaternion rolled = Quat::AngleAxis(roll, tangent);
    return Quat::LookRotation(tangent, rolled * up);
}

namespace {

// Table resolution: one entry per half unit of length, at least 32, at most 1024.
size_t TableEntries(float roughLength) {
    // The clamped number counts intervals, and the extra one is the closing entry at t = 1. A
    // rough length of 100 gives 200 intervals and 201 entries; there are never fewer than 33, so
    // lookups can always read a pair of neighbours.
    return static_cast<size_t>(std::clamp(roughLength * 2.f, 32.f, 1024.f)) + 1;
}

// Gauss-Legendre nodes and weights on [-1, 1] (5 points) for integrating the speed.
constexpr float kGaussNodes[5] = {0.f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
constexpr float kGaussWeights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f,
                                    0.2369268851f};

} // namespace

TrackCurve::TrackCurve(const SplineNodeData& start, const SplineNodeData& end) {
    Set(start, end);
}

void TrackCurve::Set(const SplineNodeData& start, const SplineNodeData& end) {
    m_start = start;
    m_end = end;
    // The handles are used at full length, not divided by three, so the derivative at the start is
    // three times the start tangent.
    m_points = {start.position, start.position + start.tangent, end.position - end.tangent, end.position};
    // The control polygon is never shorter than the curve, so this estimate can only make the
    // table finer than the true length would.
    const float rough = glm::length(m_points[1] - m_points[0]) + glm::length(m_points[2] - m_points[1]) +
                        glm::length(m_points[3] - m_points[2]);
    const size_t entries = TableEntries(rough);
    m_lengths.assign(entries, 0.f);
    const float step = 1.f / static_cast<float>(entries - 1);
    // Summed in double so that up to 1024 small pieces do not pile up float rounding.
    double total = 0.0;
    for (size_t i = 1; i < entries; ++i) {
        const float a = step * static_cast<float>(i - 1);
        const float half = step * 0.5f;
        double piece = 0.0;
        for (int g = 0; g < 5; ++g) {
            // Maps the node from [-1, 1] into this interval. The weights add up to 2, so
            // multiplying the sum by half below gives speed times interval width.
            piece += kGaussWeights[g] * glm::length(Derivative(a + half + half * kGaussNodes[g]));
        }
        total += piece * half;
        m_lengths[i] = static_cast<float>(total);
    }
    // The same rounded value as the last table entry; TimeAtDistance relies on this to stay inside
    // the table.
    m_length = static_cast<float>(total);
}

Vector3 TrackCurve::Position(float t) const {
    const float u = 1.f - t;
    return u * u * u * m_points[0] + 3.f * u * u * t * m_points[1] + 3.f * u * t * t * m_points[2] +
           t * t * t * m_points[3];
}

Vector3 TrackCurve::Derivative(float t) const {
    const float u = 1.f - t;
    return 3.f * u * u * (m_points[1] - m_points[0]) + 6.f * u * t * (m_points[2] - m_points[1]) +
           3.f * t * t * (m_points[3] - m_points[2]);
}

float TrackCurve::DistanceAt(float t) const {
    t = std::clamp(t, 0.f, 1.f);
    const float scaled = t * static_cast<float>(m_lengths.size() - 1);
    // At t = 1 the scaled value is the last index itself; capping i one lower keeps i + 1 valid,
    // and f becomes 1, which yields the full length.
    const size_t i = std::min(static_cast<size_t>(scaled), m_lengths.size() - 2);
    const float f = scaled - static_cast<float>(i);
    return m_lengths[i] + (m_lengths[i + 1] - m_lengths[i]) * f;
}

float TrackCurve::TimeAtDistance(float d) const {
    if (d <= 0.f) {
        return 0.f;
    }
    // Also covers a curve of zero length, where any positive distance gives 1 without touching the
    // table.
    if (d >= m_length) {
        return 1.f;
    }
    // Finds the first entry beyond d; the one before it starts the interval. With entries 0, 0.5,
    // 1.0 and d = 0.75 that is i = 1 and f = 0.5, so t is 1.5 divided by the interval count.
    auto it = std::upper_bound(m_lengths.begin(), m_lengths.end(), d);
    const size_t i = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - m_lengths.begin())) - 1;
    const float span = m_lengths[i + 1] - m_lengths[i];
    const float f = span > 0.f ? (d - m_lengths[i]) / span : 0.f;
    return (static_cast<float>(i) + f) / static_cast<float>(m_lengths.size() - 1);
}

SplineSample TrackCurve::GetSample(float t) const {
    t = std::clamp(t, 0.f, 1.f);
    SplineSample s;
    s.location = Position(t);
    Vector3 d = Derivative(t);
    // The speed drops to zero at an end whose handle is zero, and normalising that would give no
    // usable direction.
    if (glm::dot(d, d) < 1e-12f) {
        // A degenerate handle: look a little further along for the direction.
        d = Position(std::min(1.f, t + 1e-3f)) - Position(std::max(0.f, t - 1e-3f));
    }
    s.tangent = Vec3::Normalized(d);
    s.up = Vec3::Normalized(glm::mix(m_start.up, m_end.up, t));
    // Blended as a plain number without wrapping: going from 0 to 360 makes a full turn.
    s.roll = m_start.roll + (m_end.roll - m_start.roll) * t;
    s.scale = glm::mix(m_start.scale, m_end.scale, t);
    s.timeInCurve = t;
    s.distanceInCurve = DistanceAt(t);
    return s;
}

SplineSample TrackCurve::GetSampleAtDistance(float d) const {
    SplineSample s = GetSample(TimeAtDistance(d));
    // Replaces the table's round-trip value with the distance asked for, so interpolation rounding
    // does not show up in the sample.
    s.distanceInCurve = std::clamp(d, 0.f, m_length);
    return s;
}

SplineSample TrackCurve::GetProjectionSample(const Vector3& point) const {
    // Coarse pass over the table's parameters, then Newton steps on the squared distance.
    const size_t entries = m_lengths.size();
    float bestT = 0.f;
    float bestSqr = Mathf::kInfinity;
    for (size_t i = 0; i < entries; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(entries - 1);
        const Vector3 diff = Position(t) - point;
        const float sqr = glm::dot(diff, diff);
        // The strict comparison keeps the smallest t when several points are equally near.
        if (sqr < bestSqr) {
            bestSqr = sqr;
            bestT = t;
        }
    }
    // Refinement may move one table step either way, which keeps Newton from jumping to another
    // part of the curve.
    const float window = 1.f / static_cast<float>(entries - 1);
    const float lo = std::max(0.f, bestT - window);
    const float hi = std::min(1.f, bestT + window);
    float t = bestT;
    for (int iteration = 0; iteration < 12; ++iteration) {
        const float u = 1.f - t;
        const Vector3 p = Position(t);
        const Vector3 d1 = Derivative(t);
        const Vector3 d2 = 6.f * u * (m_points[2] - 2.f * m_points[1] + m_points[0]) +
                           6.f * t * (m_points[3] - 2.f * m_points[2] + m_points[1]);
        // Half the derivative of the squared distance: it is zero where the offset to the point is
        // perpendicular to the curve. df is its own derivative, and a nearly zero df would make
        // the step blow up.
        const float f = glm::dot(p - point, d1);
        const float df = glm::dot(d1, d1) + glm::dot(p - point, d2);
        if (std::fabs(df) < 1e-12f) {
            break;
        }
        const float next = std::clamp(t - f / df, lo, hi);
        if (std::fabs(next - t) < 1e-7f) {
            t = next;
            break;
        }
        t = next;
    }
    // Newton may wander to a worse point near a cusp: keep whichever is nearer.
    const Vector3 refined = Position(t) - point;
    if (glm::dot(refined, refined) > bestSqr) {
        t = bestT;
    }
    return GetSample(t);
}

} // namespace engine
