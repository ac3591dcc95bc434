// AutoDestroyParticle: ends an object once the particle effect on it has finished (looping is switched
// off when first active). On a pooled copy it gives the copy back to its pool instead of destroying it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "helpers/ObjectHandle.h"

namespace engine {
class ParticleSystem;
}

namespace helpers {

class AutoDestroyParticle : public engine::Behaviour {
    ENGINE_COMPONENT(AutoDestroyParticle, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AutoDestroyParticle>& t);

    /// Destroyed instead of this component's object when set. Designer-set, optional.
    engine::Ref<engine::GameObject> m_objectToDestroy;

    /// Remembers the handle of the pooled copy this component sits on.
    void CreateWithObjectHandle(const ObjectHandle& handle);

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ParticleSystem> m_particleSystem;
    ObjectHandle m_handle;
};

} // namespace helpers
