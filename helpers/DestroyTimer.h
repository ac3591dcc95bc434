// DestroyTimer: ends its object after a time of unscaled (real frame) time, so it also runs during
// pauses and slow motion. On a pooled copy it gives the copy back to its pool instead of destroying it.
#pragma once

#include "engine/core/Behaviour.h"
#include "helpers/Timer.h"
#include "helpers/ObjectHandle.h"

namespace helpers {

class DestroyTimer : public engine::Behaviour {
    ENGINE_COMPONENT(DestroyTimer, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<DestroyTimer>& t);

    /// Seconds of unscaled time.
    float m_duration = 1.f;
    /// Start counting when first active. A pooled copy lent again is restarted by its borrower.
    bool m_autoStart = true;

    /// Starts with m_duration unless the countdown is running or paused.
    void StartTimer();
    /// Restarts the countdown with time seconds, in any state.
    void SetTimer(float time);
    /// Seconds spent counting.
    float GetTimer() const;
    /// Remembers the handle of the pooled copy this component sits on.
    void CreateWithObjectHandle(const ObjectHandle& handle);

    void Start() override;
    void Update() override;

private:
    Timer m_timer;
    ObjectHandle m_handle;
};

} // namespace helpers
