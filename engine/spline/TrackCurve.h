// TrackCurve: one cubic Bézier piece of a track between two consecutive nodes, with a table of
// arc lengths built once so that sampling at a distance is a lookup, not an integration.
#pragma once

#include "engine/spline/SplineSample.h"

#include <array>
#include <vector>

namespace engine {

/// A node of a track: its position, the tangent handle (the curve leaves towards position +
/// tangent and arrives from position - tangent), its up vector, roll and scale.
struct SplineNodeData {
    Vector3 position{0.f};
    Vector3 tangent{0.f, 0.f, 1.f};
    Vector3 up{0.f, 1.f, 0.f};
    float roll = 0.f;
    Vector2 scale{1.f, 1.f};
};

class TrackCurve {
public:
    TrackCurve(const SplineNodeData& start, const SplineNodeData& end);

    /// Rebuilds the curve between new nodes, reusing the table's storage when it is large enough.
    void Set(const SplineNodeData& start, const SplineNodeData& end);

    /// Arc length in world units.
    float Length() const { return m_length; }
    /// The sample at curve parameter t in [0, 1].
    SplineSample GetSample(float t) const;
    /// The sample at arc length d from the curve's start (clamped to the curve).
    SplineSample GetSampleAtDistance(float d) const;
    /// The sample of this curve nearest to point (distance within the curve included).
    SplineSample GetProjectionSample(const Vector3& point) const;

    const SplineNodeData& StartNode() const { return m_start; }
    const SplineNodeData& EndNode() const { return m_end; }

private:
    Vector3 Position(float t) const;
    Vector3 Derivative(float t) const;
    /// Arc length from the start to parameter t, from the table.
    float DistanceAt(float t) const;
    float TimeAtDistance(float d) const;

    SplineNodeData m_start;
    SplineNodeData m_end;
    std::array<Vector3, 4> m_points;
    /// Cumulative arc length at t = i / (entries - 1).
    std::vector<float> m_lengths;
    float m_length = 0.f;
};

} // namespace engine
