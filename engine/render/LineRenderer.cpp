// Line renderers: points and their camera-facing strip.
#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace engine {

// Turns a stored list of points into a camera-facing ribbon. BuildGeometry expands the points into
// scratch arrays of world positions, widths and colours and hands them to BuildRibbon, while
// GetBounds works out the box separately from the same points. Both must take a point to world
// space in the same way, or the box would not surround what is drawn.
void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Field("m_positions", &LineRenderer::m_positions)
        .Field("m_useWorldSpace", &LineRenderer::m_useWorldSpace)
        .Field("m_loop", &LineRenderer::m_loop)
        .Field("m_startWidth", &LineRenderer::m_startWidth)
        .Field("m_endWidth", &LineRenderer::m_endWidth)
        .Field("m_startColor", &LineRenderer::m_startColor)
        .Field("m_endColor", &LineRenderer::m_endColor);
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the line instead of wrapping to a huge size_t.
    m_positions.resize(static_cast<size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index >= 0 && index < PositionCount()) {
        m_positions[static_cast<size_t>(index)] = position;
    }
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < PositionCount() ? m_positions[static_cast<size_t>(index)] : Vector3(0.f);
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
    m_positions.assign(positions.begin(), positions.end());
}

Bounds LineRenderer::GetBounds() const {
    if (m_positions.empty()) {
        return Bounds(GetTransform().Position(), Vector3(0.f));
    }
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    auto world = [&](const Vector3& p) {
        return m_useWorldSpace ? p : Vector3(m * Vector4(p, 1.f));
    };
    Vector3 lo = world(m_positions[0]), hi = lo;
    for (const Vector3& p : m_positions) {
        const Vector3 w = world(p);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    // The wider end pads the whole box: widths 0.1 and 0.4 grow it by 0.2 on every side.
    const float pad = std::max(m_startWidth, m_endWidth) * 0.5f;
    return Bounds::FromMinMax(lo - Vector3(pad), hi + Vector3(pad));
}

void LineRenderer::BuildGeometry(const ViewInfo& view, GeometryBuffer& out) {
    const size_t count = m_positions.size();
    // One point spans no segment, and the division by count - 1 below would be by zero.
    if (count < 2) {
        return;
    }
    m_worldPoints.resize(count);
    m_widths.resize(count);
    m_colors.resize(count);
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    for (size_t i = 0; i < count; ++i) {
        // Blends by index, not by distance along the line: the third of five points gets 0.5
        // however unevenly they are spaced.
        const float t = float(i) / float(count - 1);
        m_worldPoints[i] = m_useWorldSpace ? m_positions[i] : Vector3(m * Vector4(m_positions[i], 1.f));
        m_widths[i] = Mathf::LerpUnclamped(m_startWidth, m_endWidth, t);
        m_colors[i] = Color::Lerp(m_startColor, m_endColor, t);
    }
    BuildRibbon(view, m_worldPoints.data(), m_widths.data(), m_colors.data(), count, m_loop, out);
}

} // namespace engine
