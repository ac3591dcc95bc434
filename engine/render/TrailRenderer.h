// TrailRenderer: a camera-facing strip behind a moving object. A point is dropped every time the
// object has moved m_minVertexDistance (sampled after every LateUpdate, in scaled time); points
// older than m_time seconds fade out of the trail. Width and colour blend from the object (start)
// to the oldest point (end).
#pragma once

#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

class TrailRenderer : public Renderer {
    ENGINE_COMPONENT(TrailRenderer, Renderer)
public:
    static void Reflect(TypeBuilder<TrailRenderer>& t);

    TrailRenderer();
    /// Removes every point.
    void Clear();
    /// Points currently in the trail (not counting the moving head).
    int PositionCount() const { return static_cast<int>(m_points.size()); }
    Vector3 GetPosition(int index) const;

    void LateUpdate() override;
    void OnEnable() override;
    Kind GetKind() const override { return Kind::Generated; }
    Bounds GetBounds() const override;
    void BuildGeometry(const ViewInfo& view, GeometryBuffer& out) override;

    /// Seconds a point stays in the trail.
    float m_time = 5.f;
    float m_minVertexDistance = 0.1f;
    float m_startWidth = 1.f;
    float m_endWidth = 0.f;
    Color m_startColor = Color::White();
    Color m_endColor{1.f, 1.f, 1.f, 0.f};
    /// New points are added while true; existing ones still age out.
    bool m_emitting = true;

private:
    struct Point {
        Vector3 position;
        float time;
    };
    void DropOldPoints(float now);
    std::vector<Point> m_points; ///< oldest first
    std::vector<Vector3> m_worldPoints;
    std::vector<float> m_widths;
    std::vector<Color> m_colors;
};

} // namespace engine
