// TrackSpline: a track made of cubic Bézier curves through its nodes, sampled by arc length. The
// nodes are given in the track object's own space (content) and the curves are built in world
// space from them; samples and projections are world coordinates. The curves are rebuilt when
// the nodes change (SetNodes) or the track object moves.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/spline/TrackCurve.h"

#include <vector>

namespace engine {

/// A node as designers write it: a plain record for content.
struct SplineNode {
    ENGINE_STRUCT(SplineNode)
    static void Reflect(TypeBuilder<SplineNode>& t);

    Vector3 position{0.f};
    Vector3 tangent{0.f, 0.f, 1.f};
    Vector3 up{0.f, 1.f, 0.f};
    float roll = 0.f;
    Vector2 scale{1.f, 1.f};
};

class TrackSpline : public Behaviour {
    ENGINE_COMPONENT(TrackSpline, Behaviour)
public:
    static void Reflect(TypeBuilder<TrackSpline>& t);

    /// Total arc length in world units: the sum of the curve lengths.
    float Length() const;
    /// The curves from the track's start to its end.
    const std::vector<TrackCurve>& Curves() const;
    /// The sample at arc length d from the track's start, 0 <= d <= Length(). Outside that range the
    /// nearest end is sampled (and a warning is logged once).
    SplineSample GetSampleAtDistance(float d) const;

    const std::vector<SplineNode>& Nodes() const { return m_nodes; }
    void SetNodes(std::vector<SplineNode> nodes);

    /// Builds the curves as the track is loaded, so the first runner to reach it in play does not
    /// (their buffers are reused by later rebuilds).
    void Awake() override;

    std::vector<SplineNode> m_nodes;

private:
    void Rebuild() const;

    mutable std::vector<SplineNodeData> m_worldNodes; ///< the nodes in world space, rebuilt with the curves
    mutable std::vector<TrackCurve> m_curves;
    mutable std::vector<float> m_curveStarts;
    mutable float m_length = 0.f;
    mutable uint64_t m_builtVersion = 0;
    mutable size_t m_builtNodeCount = static_cast<size_t>(-1);
    mutable bool m_dirty = true;
    mutable bool m_warnedOutOfRange = false;
};

} // namespace engine
