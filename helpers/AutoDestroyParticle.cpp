/*
 * Start finds the particle system and turns its looping off, then Update polls it each frame and
 * ends the object once no particles are alive.
 */
#include "helpers/AutoDestroyParticle.h"

#include "engine/core/Debug.h"
#include "engine/core/Lifetime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/ParticleSystem.h"

namespace helpers {

void AutoDestroyParticle::Reflect(engine::TypeBuilder<AutoDestroyParticle>& t) {
    t.Field("m_objectToDestroy", &AutoDestroyParticle::m_objectToDestroy);
}

void AutoDestroyParticle::CreateWithObjectHandle(const ObjectHandle& handle) {
    m_handle = handle;
}

void AutoDestroyParticle::Start() {
    m_particleSystem = GetComponent<engine::ParticleSystem>();
    if (engine::ParticleSystem* particles = m_particleSystem.Get()) {
        // A looping effect would stay alive for good, and Update would never get past its first
        // test.
        particles->m_loop = false;
    } else {
        // Nothing will ever play here: end the object as if its effect had finished.
        engine::Debug::LogWarning("AutoDestroyParticle: no ParticleSystem on '" + GetGameObject().Name() +
                                  "'");
    }
}

void AutoDestroyParticle::Update() {
    const engine::ParticleSystem* particles = m_particleSystem.Get();
    // A missing particle system falls through as well, so the object ends on the first Update.
    if (particles && particles->IsAlive()) {
        return;
    }
    // A valid pool handle takes precedence, even when m_objectToDestroy is set.
    if (m_handle.IsValid()) {
        m_handle.Free();
    } else if (engine::GameObject* target = m_objectToDestroy.Get()) {
        engine::Destroy(target);
    } else {
        engine::Destroy(&GetGameObject());
    }
}

} // namespace helpers
