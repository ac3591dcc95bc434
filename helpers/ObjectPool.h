// ObjectPool: pre-creates a fixed number of copies of one template as inactive children of its object
// and lends them out by slot (first free slot in index order). A change of the active scene gives every
// copy back at once. Owners call Init once before use.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "helpers/ObjectHandle.h"

#include <cstdint>
#include <vector>

namespace engine {
class Scene;
}

namespace helpers {

class ObjectPool : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectPool, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<ObjectPool>& t);

    /// What the pool holds copies of. Designer-set.
    engine::AssetRef<engine::Prefab> m_prefab;
    /// Number of copies.
    int32_t m_capacity = 100;

    int32_t Capacity() const { return m_capacity; }
    bool Initialized() const { return m_initialized; }

    /// Creates the copies (inactive, all free) and starts listening for scene changes.
    void Init();
    /// Lends the first free copy, activated and placed at the world pose with the local scale. With every
    /// slot in use: a warning and a handle without an object (slot -1).
    ObjectHandle AcquireObject(const engine::Vector3& position, const engine::Quaternion& rotation,
                               const engine::Vector3& scale);
    /// Deactivates the copy and frees its slot. A slot outside the pool (other than -1, the slot of
    /// nothing lent) frees no slot and logs one warning.
    void FreeObject(const ObjectHandle& handle);

    void Awake() override;
    void OnDestroy() override;

private:
    void OnActiveSceneChanged(engine::Scene* previous, engine::Scene* next);

    bool m_initialized = false;
    std::vector<engine::Ref<engine::GameObject>> m_objects;
    std::vector<bool> m_objectsInUse;
};

} // namespace helpers
