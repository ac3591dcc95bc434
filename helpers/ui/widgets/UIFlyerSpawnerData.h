// UIFlyerSpawnerData: what a flyer spawner sends: the flyer template, an optional sprite for each
// flyer, where flyers appear (spread over a radius) and where they fly, and how many flyers each of
// the spawn's bursts makes over its progress.
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Asset.h"
#include "engine/core/Object.h"
#include "engine/core/TypeBuilder.h"

#include <cstdint>

namespace engine {
class Sprite;
class Transform;
} // namespace engine

namespace helpers {

struct UIFlyerSpawnerData {
    ENGINE_STRUCT(UIFlyerSpawnerData)
    static void Reflect(engine::TypeBuilder<UIFlyerSpawnerData>& t);

    /// A template whose root carries a UIMoveToTarget.
    engine::AssetRef<engine::Prefab> flyerPrefab;
    /// Put on each flyer's image when given.
    engine::AssetRef<engine::Sprite> sprite;
    engine::Ref<engine::Transform> startTransform;
    engine::Ref<engine::Transform> endTransform;
    /// Spread of the start positions around the start object (world units).
    float radius = 1.f;
    /// Flyers per burst over the spawn's progress 0..1 (truncated to a whole number).
    engine::AnimationCurve spawnCurve;
    /// Seconds the whole spawn takes.
    float duration = 0.5f;
    int32_t numSpawnBursts = 10;

    /// A copy with every field, the curve copied key by key.
    UIFlyerSpawnerData Clone() const;
    /// Clone into an existing record, reusing its storage (no allocation once it has grown).
    void CloneInto(UIFlyerSpawnerData& target) const;
};

} // namespace helpers
