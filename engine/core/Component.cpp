/*
 * Connects components and behaviours to the engine: lookups go to the owning object, while
 * enabling, routines and destruction go to the current Engine. The timed waits suspend here too,
 * by recording a wait kind and a deadline in the routine's promise.
 */
#include "engine/core/Component.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

Component::~Component() {
    // A component may be destroyed when no engine is current, so this tests Current() for null.
    if (Engine* engine = Engine::Current()) {
        engine->ForgetComponent(*this);
    }
}

Transform& Component::GetTransform() const {
    return m_gameObject->GetTransform();
}

bool Component::CompareTag(std::string_view tag) const {
    return m_gameObject->CompareTag(tag);
}

bool Component::IsActiveAndEnabled() const {
    // The null test comes first, so a component without an object reports false.
    return m_gameObject && m_gameObject->ActiveInHierarchy() && IsEnabledFlag();
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    // Stored before the activity check, so a behaviour on an inactive object keeps the new flag
    // although no hook runs now.
    m_enabled = enabled;
    if (!GetGameObject().ActiveInHierarchy()) {
        return;
    }
    Engine& engine = Engine::Get();
    if (enabled) {
        engine.ActivateComponent(*this);
    } else {
        engine.DeactivateComponent(*this);
    }
}

CoroutineId Behaviour::StartCoroutine(Coroutine routine) {
    if (!IsActiveAndEnabled()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + GetGameObject().Name() +
                        "' is inactive or the component is disabled");
        return 0;
    }
    return Engine::Get().StartCoroutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(CoroutineId id) {
    if (Engine* engine = Engine::Current()) {
        engine->StopCoroutine(*this, id);
    }
}

void Behaviour::StopAllCoroutines() {
    if (Engine* engine = Engine::Current()) {
        engine->StopAllCoroutines(*this);
    }
}

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    // At scaled time 10.0, waiting 0.25 seconds stores 10.25.
    h.promise().waitUntil = static_cast<double>(Time::ScaledTime()) + seconds;
}

void WaitForSecondsRealtime::await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = WaitKind::SecondsRealtime;
    h.promise().waitUntil = static_cast<double>(Time::RealtimeSinceStartup()) + seconds;
}

} // namespace engine
