/*
 * Runs queued spawns one after another. Spawn copies a record into a ring, and Update takes the
 * front one, times it and fires bursts through SpawnFlyers until the timer elapses. A flyer comes
 * from the pool that PoolFor finds or makes, or is instantiated when that pool lends none, and the
 * mover's Create then starts its flight. m_flyers pairs the mover with its flight number, so that
 * Update can drop flights that have ended even when the same copy is already flying again.
 */
#include "helpers/ui/widgets/UIFlyerSpawner.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "helpers/HelperFunctions.h"
#include "helpers/ObjectPool.h"
#include "helpers/ui/widgets/UIMoveToTarget.h"

#include <utility>

namespace helpers {

void UIFlyerSpawner::Reflect(engine::TypeBuilder<UIFlyerSpawner>& t) {
    t.Field("m_flyerParent", &UIFlyerSpawner::m_flyerParent)
        .Field("m_poolCapacity", &UIFlyerSpawner::m_poolCapacity);
}

void UIFlyerSpawner::Spawn(const UIFlyerSpawnerData& data) {
    if (m_queueCount == m_spawnQueue.size()) {
        // Full: grow, keeping the queued copies in order from the front.
        std::vector<UIFlyerSpawnerData> grown(m_spawnQueue.empty() ? 4 : m_spawnQueue.size() * 2);
        // With 4 slots and the head at 3, the records are read from slots 3, 0, 1, 2 and land in 0
        // to 3, which is why the head goes back to 0 below.
        for (size_t i = 0; i < m_queueCount; ++i) {
            grown[i] = std::move(m_spawnQueue[(m_queueHead + i) % m_spawnQueue.size()]);
        }
        m_spawnQueue = std::move(grown);
        m_queueHead = 0;
    }
    // First slot behind the queued records: head 3 with 2 queued in 4 slots gives slot 1. The
    // growth above ensures that it is free and that the modulo is never by zero.
    data.CloneInto(m_spawnQueue[(m_queueHead + m_queueCount) % m_spawnQueue.size()]);
    ++m_queueCount;
}

void UIFlyerSpawner::Prewarm(const UIFlyerSpawnerData& data) {
    if (data.flyerPrefab) {
        PoolFor(data.flyerPrefab);
    }
    // Every flyer the pool can lend is tracked without the list growing mid-flight.
    m_flyers.reserve(static_cast<size_t>(std::max(m_poolCapacity, 0)));
}

engine::Transform& UIFlyerSpawner::FlyerParent() {
    engine::Transform* parent = m_flyerParent.Get();
    return parent ? *parent : GetTransform();
}

ObjectPool* UIFlyerSpawner::PoolFor(const engine::AssetRef<engine::Prefab>& prefab) {
    for (const Pool& p : m_pools) {
        // An entry whose pool has been destroyed does not match, so a fresh pool is looked for and
        // the stale entry is refilled at the end.
        if (p.prefab == prefab.get() && p.pool) {
            return p.pool.Get();
        }
    }
    engine::Transform& parent = FlyerParent();
    ObjectPool* pool = nullptr;
    // Another spawner under the same parent may have made the template's pool already.
    for (size_t i = 0; i < parent.ChildCount() && !pool; ++i) {
        // Only an initialized pool for the same template is shared; it keeps the capacity given by
        // the spawner that made it, whatever m_poolCapacity is here.
        if (auto* found = parent.GetChild(i)->GetGameObject().GetComponent<ObjectPool>();
            found && found->m_prefab == prefab && found->Initialized()) {
            pool = found;
        }
    }
    if (!pool) {
        engine::GameObject* holder = engine::GameObject::Create("FlyerPool " + prefab->Name(), &parent);
        // Stretched over the parent, so that the flyers' rectangles lay out as the parent's children.
        holder->AddComponent<engine::RectTransform>()->StretchToParent();
        pool = holder->AddComponent<ObjectPool>();
        pool->m_prefab = prefab;
        pool->m_capacity = m_poolCapacity;
        pool->Init();
    }
    for (Pool& p : m_pools) {
        if (!p.pool) { // a pool destroyed with its parent: reuse its entry
            p = Pool{prefab.get(), pool};
            return pool;
        }
    }
    m_pools.push_back(Pool{prefab.get(), pool});
    return pool;
}

void UIFlyerSpawner::SpawnFlyers(int count) {
    const UIFlyerSpawnerData& data = m_currentData;
    engine::Transform* start = data.startTransform.Get();
    // A burst of zero is normal, since the curve may evaluate below 1, so it returns before the
    // warnings.
    if (count <= 0) {
        return;
    }
    if (!data.flyerPrefab || !data.flyerPrefab->Root() || !start) {
        engine::Debug::LogWarning("UIFlyerSpawner " + GetGameObject().Name() +
                                  ": the spawn has no flyer template or no start object; nothing flies");
        return;
    }
    // Checked once on the template, so the loop can use each copy's mover without a null test.
    if (!data.flyerPrefab->Root()->GetComponent<UIMoveToTarget>()) {
        engine::Debug::LogError("UIFlyerSpawner " + GetGameObject().Name() + ": the flyer template " +
                                data.flyerPrefab->Path() +
                                " has no UIMoveToTarget at its root; nothing flies");
        return;
    }
    ObjectPool* pool = PoolFor(data.flyerPrefab);
    const engine::Vector3 scale = data.flyerPrefab->Root()->GetTransform().LocalScale();
    for (int i = 0; i < count; ++i) {
        const engine::Vector2 offset = HelperFunctions::GetRandomVector(0.f, data.radius, 0.f, 360.f);
        // The flyer must be placed before Create, which reads the current position as the start of
        // the flight.
        const engine::Vector3 position = start->Position() + engine::Vector3{offset.x, offset.y, 0.f};
        const engine::Quaternion rotation = start->Rotation();
        ObjectHandle handle;
        if (pool) {
            handle = pool->AcquireObject(position, rotation, scale);
        }
        engine::GameObject* flyer = handle.obj.Get();
        if (!flyer) {
            // The pool is exhausted (it has logged so): a copy of its own, destroyed on arrival.
            flyer = engine::Instantiate(*data.flyerPrefab, position, rotation, &FlyerParent());
            handle = ObjectHandle{};
        }
        if (!flyer) {
            continue;
        }
        auto* mover = flyer->GetComponent<UIMoveToTarget>();
        // The handle is set for every flight, empty ones included: on arrival the mover frees a
        // valid handle and otherwise destroys its object.
        mover->CreateWithObjectHandle(handle);
        mover->Create(data.endTransform.Get());
        if (data.sprite) {
            if (auto* image = flyer->GetComponent<engine::Image>()) {
                image->m_sprite = data.sprite;
            }
        }
        // Read after Create, which raises the flight number; the number from before would make
        // IsLive reject the flyer at once.
        m_flyers.push_back(Flyer{mover, mover->FlightNumber()});
    }
}

bool UIFlyerSpawner::IsLive(const Flyer& flyer) const {
    const UIMoveToTarget* mover = flyer.mover.Get();
    // Gone once destroyed, or, for a pooled flyer, once given back (switched off); lent again for
    // another flight, it is a new flyer.
    return mover && mover->FlightNumber() == flyer.flight && mover->GetGameObject().ActiveSelf();
}

void UIFlyerSpawner::Update() {
    if (m_hasCurrent) {
        m_timer.UpdateUnscaled();
        const float p = m_timer.Progress();
        // m_tc gathers progress since the last burst. With 10 bursts the threshold is 0.1: steps
        // of 0.06 give 0.06, then 0.12, which fires with the curve read at 0.12 and carries 0.02
        // over. At most one burst fires per frame, so a long frame leaves its surplus for later
        // ones.
        m_tc += p - m_lastProgress;
        const int bursts = m_currentData.numSpawnBursts;
        if (bursts > 0 && m_tc > 1.f / float(bursts)) {
            SpawnFlyers(static_cast<int>(m_currentData.spawnCurve.Evaluate(p)));
            m_tc -= 1.f / float(bursts);
        }
        // Tested after the burst, so the last frame of a spawn can still fire. The next queued
        // record is taken on the following Update at the earliest.
        if (m_timer.Elapsed()) {
            m_timer.Stop();
            m_hasCurrent = false;
        }
        m_lastProgress = p;
    } else if (m_queueCount > 0) {
        // Swapped rather than copied: the slot keeps the old record's storage for a later spawn.
        std::swap(m_currentData, m_spawnQueue[m_queueHead]);
        m_queueHead = (m_queueHead + 1) % m_spawnQueue.size();
        --m_queueCount;
        m_hasCurrent = true;
        // The timer is first advanced on the next Update, so no burst fires in the frame that
        // takes the record.
        m_timer.Start(m_currentData.duration);
        m_lastProgress = 0.f;
        m_tc = 0.f;
    }
    // Runs whether or not a spawn is in progress, because flyers outlast their spawn. Going
    // backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = m_flyers.size(); i-- > 0;) {
        if (!IsLive(m_flyers[i])) {
            m_flyers.erase(m_flyers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

} // namespace helpers
