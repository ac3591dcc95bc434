#include "engine/spline/TrackSpline.h"

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace engine {

namespace {
/// Children room a track keeps for the runners that follow it (the player and its rivals).
constexpr size_t kFollowersReserved = 8;
} // namespace

void SplineNode::Reflect(TypeBuilder<SplineNode>& t) {
    t.Field("position", &SplineNode::position)
        .Field("tangent", &SplineNode::tangent)
        .Field("up", &SplineNode::up)
        .Field("roll", &SplineNode::roll)
        .Field("scale", &SplineNode::scale);
}

void TrackSpline::Reflect(TypeBuilder<TrackSpline>& t) {
    t.Field("m_nodes", &TrackSpline::m_nodes);
}

void TrackSpline::SetNodes(std::vector<SplineNode> nodes) {
    m_nodes = std::move(nodes);
    m_dirty = true;
}

void TrackSpline::Awake() {
    Rebuild();
    // Runners following a track become its children (and move between tracks) in play.
    GetGameObject().ReserveChildren(kFollowersReserved);
}

void TrackSpline::Rebuild() const {
    const Transform& t = GetTransform();
    if (!m_dirty && m_builtVersion == t.Version() && m_builtNodeCount == m_nodes.size()) {
        return;
    }
    // Buffers are reused: a track on a moving object is rebuilt every frame it moves, without
    // allocating once it has been built.
    m_worldNodes.clear();
    for (const SplineNode& n : m_nodes) {
        SplineNodeData d;
        d.position = t.TransformPoint(n.position);
        d.tangent = t.TransformVector(n.tangent);
        d.up = Vec3::Normalized(t.TransformDirection(n.up));
        d.roll = n.roll;
        d.scale = n.scale;
        m_worldNodes.push_back(d);
    }
    const size_t curveCount = m_worldNodes.size() > 1 ? m_worldNodes.size() - 1 : 0;
    if (m_curves.size() > curveCount) {
        m_curves.erase(m_curves.begin() + static_cast<std::ptrdiff_t>(curveCount), m_curves.end());
    }
    m_curveStarts.clear();
    m_length = 0.f;
    for (size_t i = 0; i < curveCount; ++i) {
        if (i < m_curves.size()) {
            m_curves[i].Set(m_worldNodes[i], m_worldNodes[i + 1]);
        } else {
            m_curves.emplace_back(m_worldNodes[i], m_worldNodes[i + 1]);
        }
        m_curveStarts.push_back(m_length);
        m_length += m_curves[i].Length();
    }
    m_builtVersion = t.Version();
    m_builtNodeCount = m_nodes.size();
    m_dirty = false;
}

float TrackSpline::Length() const {
    Rebuild();
    return m_length;
}

const std::vector<TrackCurve>& TrackSpline::Curves() const {
    Rebuild();
    return m_curves;
}

SplineSample TrackSpline::GetSampleAtDistance(float d) const {
    Rebuild();
    if (m_curves.empty()) {
        return {};
    }
    if ((d < 0.f || d > m_length) && !m_warnedOutOfRange) {
        m_warnedOutOfRange = true;
        Debug::LogWarning("TrackSpline '" + GetGameObject().Name() + "': distance " + std::to_string(d) +
                          " is outside the track (0 to " + std::to_string(m_length) + ")");
    }
    d = std::clamp(d, 0.f, m_length);
    // The curve whose start is the last one not after d.
    auto it = std::upper_bound(m_curveStarts.begin(), m_curveStarts.end(), d);
    const size_t index = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - m_curveStarts.begin())) - 1;
    return m_curves[index].GetSampleAtDistance(d - m_curveStarts[index]);
}

} // namespace engine
