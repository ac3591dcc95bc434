// Trail renderers: points dropped behind a moving object, aged out after a lifetime.
#include "engine/render/TrailRenderer.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace engine {

// Records where the object has been and turns that path into a ribbon. LateUpdate first removes
// expired points and then, while emitting, adds one if the object has moved far enough.
// BuildGeometry reads those points without changing them, adds the object's present position as
// the newest end, and refills three parallel arrays for BuildRibbon.
void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.Field("m_time", &TrailRenderer::m_time)
        .Field("m_minVertexDistance", &TrailRenderer::m_minVertexDistance)
        .Field("m_startWidth", &TrailRenderer::m_startWidth)
        .Field("m_endWidth", &TrailRenderer::m_endWidth)
        .Field("m_startColor", &TrailRenderer::m_startColor)
        .Field("m_endColor", &TrailRenderer::m_endColor)
        .Field("m_emitting", &TrailRenderer::m_emitting);
}

TrailRenderer::TrailRenderer() {
    m_points.reserve(256);
    // One more than the points, for the moving head.
    m_worldPoints.reserve(257);
    m_widths.reserve(257);
    m_colors.reserve(257);
}

void TrailRenderer::Clear() {
    m_points.clear();
}

Vector3 TrailRenderer::GetPosition(int index) const {
    return index >= 0 && index < PositionCount() ? m_points[static_cast<size_t>(index)].position
                                                 : Vector3(0.f);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail starts where the object is when it appears, not where it was when it vanished.
    m_points.clear();
}

void TrailRenderer::DropOldPoints(float now) {
    size_t drop = 0;
    // Points are stored oldest first, so the scan stops at the first one young enough. With m_time
    // 5 and now 12, a point from 6.5 goes and one from 7 stays.
    while (drop < m_points.size() && now - m_points[drop].time > m_time) {
        ++drop;
    }
    if (drop > 0) {
        m_points.erase(m_points.begin(), m_points.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

void TrailRenderer::LateUpdate() {
    const float now = Time::ScaledTime();
    DropOldPoints(now);
    if (!m_emitting) {
        return;
    }
    const Vector3 head = GetTransform().Position();
    // Distance is measured from the last stored point, not the last frame, so slow movement adds
    // up until it reaches the threshold.
    if (m_points.empty() || Vec3::Magnitude(head - m_points.back().position) >= m_minVertexDistance) {
        m_points.push_back({head, now});
    }
}

Bounds TrailRenderer::GetBounds() const {
    const Vector3 head = GetTransform().Position();
    // Starting from the head gives a valid box even without points.
    Vector3 lo = head, hi = head;
    for (const Point& p : m_points) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    const float pad = std::max(m_startWidth, m_endWidth) * 0.5f;
    return Bounds::FromMinMax(lo - Vector3(pad), hi + Vector3(pad));
}

void TrailRenderer::BuildGeometry(const ViewInfo& view, GeometryBuffer& out) {
    const float now = Time::ScaledTime();
    const Vector3 head = GetTransform().Position();
    m_worldPoints.clear();
    m_widths.clear();
    m_colors.clear();
    auto add = [&](const Vector3& p, float age) {
        // A lifetime of 0 would divide by zero, so it counts as fully aged. With the defaults, age
        // 2.5 gives t = 0.5 and width 0.5.
        const float t = m_time > 0.f ? Mathf::Clamp01(age / m_time) : 1.f;
        m_worldPoints.push_back(p);
        m_widths.push_back(Mathf::LerpUnclamped(m_startWidth, m_endWidth, t));
        m_colors.push_back(Color::Lerp(m_startColor, m_endColor, t));
    };
    // From the oldest point to the object itself.
    for (const Point& p : m_points) {
        // Points may have expired since the last LateUpdate, so age is checked again.
        if (now - p.time <= m_time) {
            add(p.position, now - p.time);
        }
    }
    // Skipping a head equal to the last point avoids a segment of no length.
    if (m_emitting && (m_worldPoints.empty() || m_worldPoints.back() != head)) {
        add(head, 0.f);
    }
    BuildRibbon(view, m_worldPoints.data(), m_widths.data(), m_colors.data(), m_worldPoints.size(), false,
                out);
}

} // namespace engine
