// Behaviour: a component with an enabled flag and routines. Disabled behaviours get no per-frame
// hooks; their Start waits until they are first enabled on an active object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"

namespace engine {

class Behaviour : public Component {
    ENGINE_COMPONENT(Behaviour, Component)
public:
    bool Enabled() const { return m_enabled; }
    /// Runs OnEnable or OnDisable at once when the object is active in the hierarchy.
    void SetEnabled(bool enabled);
    bool IsEnabledFlag() const override { return m_enabled; }

    /// Runs the routine up to its first wait and keeps it until it ends or is stopped. Returns 0
    /// (and logs an error) when the behaviour is not active and enabled.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

private:
    friend class ObjectCopier;
    bool m_enabled = true;
};

} // namespace engine
