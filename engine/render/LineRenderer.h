// LineRenderer: a polyline drawn as a camera-facing strip whose width and colour blend from the
// start to the end. Points are in world space, or in the object's space when m_useWorldSpace is
// false. Drawn unlit and alpha blended with its material (the default sprite material if none).
#pragma once

#include "engine/render/Renderer.h"

#include <span>
#include <vector>

namespace engine {

class LineRenderer : public Renderer {
    ENGINE_COMPONENT(LineRenderer, Renderer)
public:
    static void Reflect(TypeBuilder<LineRenderer>& t);

    int PositionCount() const { return static_cast<int>(m_positions.size()); }
    /// New points are at the origin.
    void SetPositionCount(int count);
    /// Out-of-range indices are ignored (a zero vector is returned).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::span<const Vector3> positions);

    float StartWidth() const { return m_startWidth; }
    float EndWidth() const { return m_endWidth; }
    void SetStartWidth(float width) { m_startWidth = width; }
    void SetEndWidth(float width) { m_endWidth = width; }
    void SetWidth(float start, float end) { m_startWidth = start, m_endWidth = end; }
    void SetColors(const Color& start, const Color& end) { m_startColor = start, m_endColor = end; }

    Kind GetKind() const override { return Kind::Generated; }
    Bounds GetBounds() const override;
    void BuildGeometry(const ViewInfo& view, GeometryBuffer& out) override;

    std::vector<Vector3> m_positions;
    bool m_useWorldSpace = true;
    bool m_loop = false;
    float m_startWidth = 0.1f;
    float m_endWidth = 0.1f;
    Color m_startColor = Color::White();
    Color m_endColor = Color::White();

private:
    std::vector<Vector3> m_worldPoints;
    std::vector<float> m_widths;
    std::vector<Color> m_colors;
};

} // namespace engine
