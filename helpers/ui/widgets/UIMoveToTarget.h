// UIMoveToTarget: a flyer (a coin flying to a counter). Create starts a flight from its position
// (with a random deviation) to a target object, which it follows if the target moves: designer
// curves over the flight's progress give the progress along the straight path, a sideways swing and
// the scale. It arrives only if the path curve ends at 1 and the swing at 0; then it is destroyed
// (or given back to its pool). Unscaled time.
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "helpers/ObjectHandle.h"

#include <cstdint>

namespace engine {
class Transform;
}

namespace helpers {

class UIMoveToTarget : public engine::Behaviour {
    ENGINE_COMPONENT(UIMoveToTarget, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIMoveToTarget>& t);

    /// Seconds of flight.
    float m_duration = 1.f;
    /// Amplitude of the sideways swing (world units: screen pixels on a screen-space canvas).
    float m_curveHorizontalScale = 300.f;
    /// Sideways swing over progress 0..1.
    engine::AnimationCurve m_curveHorizontal;
    /// Progress along the straight path over progress 0..1 (clamped to 0..1).
    engine::AnimationCurve m_curveInterpolate;
    float m_imgScaleMultiplier = 1.f;
    /// Scale over progress 0..1.
    engine::AnimationCurve m_curveImageScale;
    /// Swing to a random side.
    bool m_randomSign = true;
    bool m_destroyIfReachedTarget = true;
    /// Random start offset range, ± per axis.
    engine::Vector2 m_spawnDeviation{0.f, 0.f};

    /// No target, or the target's position is within 0.01 of the flyer's.
    bool HasReachedTarget() const;
    /// Starts a flight to target from the current position.
    void Create(engine::Transform* target);
    /// Remembers the handle of the pooled copy this flyer sits on: arriving gives it back.
    void CreateWithObjectHandle(const ObjectHandle& handle);

    /// Seconds flown; -1 before Create and once the flight has ended.
    float FlightTime() const { return m_timer; }
    /// Counts the flights of this flyer (a pooled copy flies many times).
    uint32_t FlightNumber() const { return m_flightNumber; }
    /// In flight: created and not yet arrived.
    bool IsFlying() const { return m_timer >= 0.f; }
    float Side() const { return m_sign; }
    engine::Transform* Target() const { return m_target.Get(); }

    void Update() override;

private:
    engine::Ref<engine::Transform> m_target;
    engine::Vector3 m_startPosition{0.f};
    float m_timer = -1.f;
    float m_sign = 1.f;
    ObjectHandle m_handle;
    uint32_t m_flightNumber = 0;
};

} // namespace helpers
