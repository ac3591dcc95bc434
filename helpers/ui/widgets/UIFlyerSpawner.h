// UIFlyerSpawner: sends flyers (coins) from a start point to a target. Spawns are queued and run
// one at a time; each lasts its duration and fires up to numSpawnBursts bursts, the spawn curve
// giving each burst's count. Flyers are lent by an ObjectPool per flyer template (a child of the
// flyer parent, made on first use and shared by every spawner under that parent), so a steady stream
// of coins makes no new objects; when a pool is exhausted a flyer is copied from its template
// instead and destroyed on arrival. Unscaled time.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "helpers/Timer.h"
#include "helpers/ui/widgets/UIFlyerSpawnerData.h"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}

namespace helpers {

class ObjectPool;
class UIMoveToTarget;

class UIFlyerSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(UIFlyerSpawner, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIFlyerSpawner>& t);

    /// Parent of the flyers (their pools are made under it); this object when none is set.
    engine::Ref<engine::Transform> m_flyerParent;
    /// Copies each flyer template's pool holds.
    int32_t m_poolCapacity = 40;

    /// Queues a copy of data; it runs after the spawns queued before it.
    void Spawn(const UIFlyerSpawnerData& data);
    /// Makes the pool of data's flyer template now, so that the first spawn makes no objects.
    void Prewarm(const UIFlyerSpawnerData& data);
    /// Some flyer sent by this spawner is still flying.
    bool FlyersActive() const { return !m_flyers.empty(); }
    size_t FlyerCount() const { return m_flyers.size(); }
    /// Spawns waiting behind the current one.
    size_t QueuedSpawns() const { return m_queueCount; }
    bool SpawnInProgress() const { return m_hasCurrent; }

    void Update() override;

private:
    struct Flyer {
        engine::Ref<UIMoveToTarget> mover;
        uint32_t flight = 0; ///< the mover's flight number when it was sent
    };
    struct Pool {
        const engine::Prefab* prefab = nullptr;
        engine::Ref<ObjectPool> pool;
    };

    void SpawnFlyers(int count);
    engine::Transform& FlyerParent();
    ObjectPool* PoolFor(const engine::AssetRef<engine::Prefab>& prefab);
    bool IsLive(const Flyer& flyer) const;

    std::vector<Flyer> m_flyers;
    /// A ring of spawn copies: m_queueCount of them from m_queueHead; grows only when full.
    std::vector<UIFlyerSpawnerData> m_spawnQueue;
    size_t m_queueHead = 0;
    size_t m_queueCount = 0;
    UIFlyerSpawnerData m_currentData;
    bool m_hasCurrent = false;
    Timer m_timer;
    float m_lastProgress = 0.f;
    float m_tc = 0.f;
    std::vector<Pool> m_pools;
};

} // namespace helpers
