/*
 * Flies one object along a curve-driven path. Create fixes the start position, resets the timer
 * and raises the flight number; Update then recomputes position and scale from the elapsed time
 * each frame, until the target is reached or gone. A pooled flyer needs its handle set through
 * CreateWithObjectHandle before it arrives, since that decides between giving back and destroying.
 */
#include "helpers/ui/widgets/UIMoveToTarget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/ui/widgets/UIRectPlacement.h"

namespace helpers {

using engine::Vector3;

void UIMoveToTarget::Reflect(engine::TypeBuilder<UIMoveToTarget>& t) {
    t.Field("m_duration", &UIMoveToTarget::m_duration)
        .Field("m_curveHorizontalScale", &UIMoveToTarget::m_curveHorizontalScale)
        .Field("m_curveHorizontal", &UIMoveToTarget::m_curveHorizontal)
        .Field("m_curveInterpolate", &UIMoveToTarget::m_curveInterpolate)
        .Field("m_imgScaleMultiplier", &UIMoveToTarget::m_imgScaleMultiplier)
        .Field("m_curveImageScale", &UIMoveToTarget::m_curveImageScale)
        .Field("m_randomSign", &UIMoveToTarget::m_randomSign)
        .Field("m_destroyIfReachedTarget", &UIMoveToTarget::m_destroyIfReachedTarget)
        .Field("m_spawnDeviation", &UIMoveToTarget::m_spawnDeviation);
}

bool UIMoveToTarget::HasReachedTarget() const {
    const engine::Transform* target = m_target.Get();
    if (!target) {
        return true;
    }
    // Squared distances avoid a square root: 1e-4 is 0.01 squared.
    return engine::Vec3::SqrMagnitude(target->Position() - GetTransform().Position()) < 1e-4f;
}

void UIMoveToTarget::CreateWithObjectHandle(const ObjectHandle& handle) {
    m_handle = handle;
}

void UIMoveToTarget::Create(engine::Transform* target) {
    m_target = target;
    engine::Transform& self = GetTransform();
    const float dx = engine::Random::Range(-m_spawnDeviation.x, m_spawnDeviation.x);
    const float dy = engine::Random::Range(-m_spawnDeviation.y, m_spawnDeviation.y);
    m_startPosition = self.Position() + Vector3{dx, dy, 0.f};
    widgets_detail::SetWorldPosition(self, m_startPosition);
    // Applied here so that the flyer already has its starting scale before its first Update.
    const float scale = m_curveImageScale.Evaluate(0.f) * m_imgScaleMultiplier;
    self.SetLocalScale({scale, scale, scale});
    m_timer = 0.f;
    // With m_randomSign off, the side of the previous flight is kept, at first 1.
    if (m_randomSign) {
        m_sign = engine::Random::Range(0, 2) == 0 ? -1.f : 1.f;
    }
    ++m_flightNumber;
}

void UIMoveToTarget::Update() {
    if (m_timer < 0.f) {
        return; // not flying
    }
    // Tested before moving, so the position set last frame decides. A destroyed target counts as
    // reached, which ends the flight early.
    if (m_destroyIfReachedTarget && HasReachedTarget()) {
        m_timer = -1.f;
        if (m_handle.IsValid()) {
            m_handle.Free();
        } else {
            engine::Destroy(&GetGameObject());
        }
        return;
    }
    m_timer += engine::Time::UnscaledDeltaTime();
    // A flight of no length is over at once (rather than dividing by zero).
    const float t = m_duration > 0.f ? engine::Mathf::Clamp01(m_timer / m_duration) : 1.f;
    const float along = engine::Mathf::Clamp01(m_curveInterpolate.Evaluate(t));
    const engine::Transform* target = m_target.Get();
    // Read every frame to follow a moving target. Without one, the path shrinks to the start
    // position.
    const Vector3 end = target ? target->Position() : m_startPosition;
    const float swing = m_curveHorizontal.Evaluate(t) * m_curveHorizontalScale * m_sign;
    engine::Transform& self = GetTransform();
    // With the start at x 0, the end at x 400, along at 0.25 and a swing of -150, x is 100 - 150 =
    // -50.
    widgets_detail::SetWorldPosition(self, m_startPosition + (end - m_startPosition) * along +
                                               Vector3{swing, 0.f, 0.f});
    const float scale = m_curveImageScale.Evaluate(t) * m_imgScaleMultiplier;
    self.SetLocalScale({scale, scale, scale});
}

} // namespace helpers
