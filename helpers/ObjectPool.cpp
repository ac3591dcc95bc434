#include "helpers/ObjectPool.h"

#include "engine/core/Debug.h"
#include "engine/core/Format.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace helpers {

void ObjectPool::Reflect(engine::TypeBuilder<ObjectPool>& t) {
    t.Field("m_prefab", &ObjectPool::m_prefab).Field("m_capacity", &ObjectPool::m_capacity);
}

void ObjectPool::Awake() {
    m_initialized = false;
}

void ObjectPool::OnDestroy() {
    engine::SceneManager::activeSceneChanged.Unsubscribe(this, &ObjectPool::OnActiveSceneChanged);
}

void ObjectPool::Init() {
    const size_t count = static_cast<size_t>(std::max(0, m_capacity));
    m_objects.assign(count, nullptr);
    m_objectsInUse.assign(count, false);
    if (!m_prefab) {
        engine::Debug::LogError(
            engine::Format("ObjectPool {0} has no prefab; it lends nothing", GetGameObject().Name()));
    } else {
        for (size_t i = 0; i < count; ++i) {
            engine::GameObject* copy = engine::Instantiate(*m_prefab, &GetTransform());
            if (copy) {
                copy->SetActive(false);
            }
            m_objects[i] = copy;
        }
    }
    // A repeated Init must not leave a second subscription behind after OnDestroy removes one.
    engine::SceneManager::activeSceneChanged.Unsubscribe(this, &ObjectPool::OnActiveSceneChanged);
    engine::SceneManager::activeSceneChanged.Subscribe(this, &ObjectPool::OnActiveSceneChanged);
    m_initialized = true;
}

ObjectHandle ObjectPool::AcquireObject(const engine::Vector3& position, const engine::Quaternion& rotation,
                                       const engine::Vector3& scale) {
    for (size_t i = 0; i < m_objectsInUse.size(); ++i) {
        if (m_objectsInUse[i]) {
            continue;
        }
        engine::GameObject* copy = m_objects[i].Get();
        if (!copy) {
            continue; // the copy was destroyed from outside; the slot has nothing to lend
        }
        m_objectsInUse[i] = true;
        copy->SetActive(true);
        engine::Transform& t = copy->GetTransform();
        t.SetPosition(position);
        t.SetRotation(rotation);
        t.SetLocalScale(scale);
        return ObjectHandle{copy, this, static_cast<int32_t>(i)};
    }
    engine::Debug::LogWarning(
        engine::Format("ObjectPool {0} capacity {1} reached!", GetGameObject().Name(), m_capacity));
    return ObjectHandle{nullptr, this, -1};
}

void ObjectPool::FreeObject(const ObjectHandle& handle) {
    if (engine::GameObject* copy = handle.obj.Get()) {
        copy->SetActive(false);
    }
    // Slot -1 is the handle of nothing lent (an exhausted pool's answer): freeing it is a no-op.
    if (handle.indexInPool == -1) {
        return;
    }
    if (handle.indexInPool < 0 || static_cast<size_t>(handle.indexInPool) >= m_objectsInUse.size()) {
        // A handle of another pool, a stale copy of one, or a pool not yet initialised: nothing to free,
        // but a caller that believes it gave a copy back should hear that it did not.
        engine::Debug::LogWarning(
            engine::Format("ObjectPool {0}: slot {1} is out of range ({2} slots); no slot freed",
                           GetGameObject().Name(), handle.indexInPool, m_objectsInUse.size()));
        return;
    }
    m_objectsInUse[static_cast<size_t>(handle.indexInPool)] = false;
}

void ObjectPool::OnActiveSceneChanged(engine::Scene*, engine::Scene*) {
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (engine::GameObject* copy = m_objects[i].Get()) {
            copy->SetActive(false);
        }
        m_objectsInUse[i] = false;
    }
}

} // namespace helpers
