/*
 * Moves an object along a track by keeping one number, the distance travelled, and sampling the
 * spline there every frame. Awake finds a spline among the parents, Start projects the object onto
 * it to get the starting distance, and Update then advances that distance by speed and time. The
 * placement offsets are added only to the final position, so the stored distance always refers to
 * the track itself.
 */
#include "helpers/Spline3DMovement.h"

#include "engine/core/Debug.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/Spline3DFunctions.h"

namespace helpers {

using engine::SplineSample;
using engine::Vector3;

void Spline3DMovement::Reflect(engine::TypeBuilder<Spline3DMovement>& t) {
    t.Field("m_speed", &Spline3DMovement::m_speed)
        .Field("m_defaultSpeed", &Spline3DMovement::m_defaultSpeed)
        .Field("m_yPosOffset", &Spline3DMovement::m_yPosOffset)
        .Field("m_horizontalPosOffset", &Spline3DMovement::m_horizontalPosOffset)
        .Field("m_stopAtEnd", &Spline3DMovement::m_stopAtEnd)
        .Field("m_setRotation", &Spline3DMovement::m_setRotation);
}

float Spline3DMovement::m_splineLength() const {
    const engine::TrackSpline* spline = m_spline.Get();
    return spline ? spline->Length() : 0.f;
}

// The fraction of the track covered; a missing or zero-length spline gives 0 instead of a division
// by zero.
float Spline3DMovement::m_progress() const {
    const float length = m_splineLength();
    return length > 0.f ? m_currentDistance / length : 0.f;
}

Vector3 Spline3DMovement::GetFinalLocation(const SplineSample& s) const {
    // right' = tangent x world up = (-tangent.z, 0, tangent.x); the shift is minus right' times the offset.
    const float h = m_horizontalPosOffset;
    // A tangent of (0, 0, 1) and an offset of 2 shift x by +2. On a slope such as (0, 0.6, 0.8)
    // the shift is only 1.6, because the horizontal part of the tangent is not rescaled to length
    // 1.
    return {s.location.x + s.tangent.z * h, s.location.y + m_yPosOffset, s.location.z - s.tangent.x * h};
}

void Spline3DMovement::SetPosition(const SplineSample& sample) {
    GetTransform().SetPosition(GetFinalLocation(sample));
}

void Spline3DMovement::PlaceAt(const SplineSample& sample) {
    SetPosition(sample);
    if (m_setRotation) {
        GetTransform().SetRotation(sample.Rotation());
    }
}

// Only reports where the object would land: neither the transform nor the stored distance changes,
// and the rotation is filled in whatever m_setRotation says.
void Spline3DMovement::GetProjectOntoSplineResult(const engine::TrackSpline& spline, Vector3& position,
                                                  engine::Quaternion& rotation,
                                                  float& distanceInSpline) const {
    const SplineSample s =
        Spline3DFunctions::GetProjectionSample(spline, GetTransform().Position(), distanceInSpline);
    position = GetFinalLocation(s);
    rotation = s.Rotation();
}

// Also serves to switch tracks at run time: it replaces the spline, restarts from the nearest
// point and clears the end flag.
void Spline3DMovement::ProjectOntoSpline(engine::TrackSpline& spline) {
    m_spline = &spline;
    GetTransform().SetParent(&spline.GetTransform(), true);
    float distance = 0.f;
    const SplineSample s =
        Spline3DFunctions::GetProjectionSample(spline, GetTransform().Position(), distance);
    PlaceAt(s);
    m_currentDistance = distance;
    m_hasReachedEnd = false;
}

void Spline3DMovement::Awake() {
    m_spline = GetGameObject().GetComponentInParent<engine::TrackSpline>(true);
}

// Without a spline the error is logged once and Update does nothing until ProjectOntoSpline
// supplies one.
void Spline3DMovement::Start() {
    if (engine::TrackSpline* spline = m_spline.Get()) {
        ProjectOntoSpline(*spline);
        return;
    }
    engine::Debug::LogError(engine::Format(
        "Object '{0}' with SplineMovement Component needs to have a parent with Spline Component!",
        GetGameObject().Name()));
}

void Spline3DMovement::Update() {
    const engine::TrackSpline* spline = m_spline.Get();
    if (!spline) {
        return;
    }
    const float length = spline->Length();
    m_currentDistance += m_speed * engine::Time::DeltaTime();
    // On a track of length 50, a step from 49.95 to 50.05 ends at 49.999 when stopping and at 0
    // when looping. Landing exactly on 50 counts as neither.
    if (m_currentDistance > length) {
        if (m_stopAtEnd) {
            m_hasReachedEnd = true;
            m_currentDistance = length - 0.001f;
        } else {
            m_currentDistance = 0.f; // the overshoot is dropped
        }
    } else if (m_currentDistance < 0.f) {
        // Reached with a negative speed: a step to -0.05 holds at 0 when stopping or wraps to just
        // before the end. The end flag is not set here, as it marks only the far end.
        m_currentDistance = m_stopAtEnd ? 0.f : length - 0.001f;
    }
    PlaceAt(spline->GetSampleAtDistance(m_currentDistance));
}

} // namespace helpers
