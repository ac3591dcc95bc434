// Spline3DMovement: keeps a scene object on a track. Every frame it adds its signed speed to the
// object's distance along the track, keeps that distance inside the track (wrapping or stopping at
// the ends), and places the object at the track point, lifted and shifted sideways by its offsets.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/spline/TrackSpline.h"

namespace helpers {

class Spline3DMovement : public engine::Behaviour {
    ENGINE_COMPONENT(Spline3DMovement, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Spline3DMovement>& t);

    /// Signed speed along the track in world units per second; negative moves towards the start.
    float m_speed = 1.f;
    /// The cruising speed the owner returns to; the follower never reads it.
    float m_defaultSpeed = 1.f;
    /// Lift along world up.
    float m_yPosOffset = 0.f;
    /// Sideways shift; positive is to the right of the direction of travel.
    float m_horizontalPosOffset = 0.f;
    bool m_stopAtEnd = false;
    bool m_setRotation = true;

    /// The track being followed (found on the object or its nearest ancestor on creation).
    engine::Ref<engine::TrackSpline> m_spline;
    /// Arc length from the track's start to the object's track point.
    float m_currentDistance = 0.f;
    /// True once the follower has stopped at the far end with m_stopAtEnd set; cleared by a join.
    bool m_hasReachedEnd = false;

    /// The track's length (0 without a track).
    float m_splineLength() const;
    /// Distance over length: 0 at the start, just under 1 at the end.
    float m_progress() const;

    /// Joins the track at the point nearest to the object; the object becomes the track's child.
    void ProjectOntoSpline(engine::TrackSpline& spline);
    /// Where the object would be placed if it joined the track now; changes nothing.
    void GetProjectOntoSplineResult(const engine::TrackSpline& spline, engine::Vector3& position,
                                    engine::Quaternion& rotation, float& distanceInSpline) const;
    void SetPosition(const engine::SplineSample& sample);
    engine::Vector3 GetFinalLocation(const engine::SplineSample& sample) const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// The object at the sample's final location, turned along the track when m_setRotation is set.
    void PlaceAt(const engine::SplineSample& sample);
};

} // namespace helpers
