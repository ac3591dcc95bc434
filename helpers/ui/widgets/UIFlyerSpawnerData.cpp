/*
 * Lists the record's fields for reflection and copies them for the spawner's queue. Clone goes
 * through CloneInto, so the copying rules stand in one place; a new field has to be added there as
 * well as in Reflect, or queued spawns would run with a stale value.
 */
#include "helpers/ui/widgets/UIFlyerSpawnerData.h"

#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"

namespace helpers {

void UIFlyerSpawnerData::Reflect(engine::TypeBuilder<UIFlyerSpawnerData>& t) {
    t.Field("flyerPrefab", &UIFlyerSpawnerData::flyerPrefab)
        .Field("sprite", &UIFlyerSpawnerData::sprite)
        .Field("startTransform", &UIFlyerSpawnerData::startTransform)
        .Field("endTransform", &UIFlyerSpawnerData::endTransform)
        .Field("radius", &UIFlyerSpawnerData::radius)
        .Field("spawnCurve", &UIFlyerSpawnerData::spawnCurve)
        .Field("duration", &UIFlyerSpawnerData::duration)
        .Field("numSpawnBursts", &UIFlyerSpawnerData::numSpawnBursts);
}

UIFlyerSpawnerData UIFlyerSpawnerData::Clone() const {
    UIFlyerSpawnerData copy;
    CloneInto(copy);
    return copy;
}

void UIFlyerSpawnerData::CloneInto(UIFlyerSpawnerData& target) const {
    target.flyerPrefab = flyerPrefab;
    target.sprite = sprite;
    target.startTransform = startTransform.Get();
    target.endTransform = endTransform.Get();
    target.radius = radius;
    // Resizing the existing vector keeps its capacity: a slot that once held 5 keys takes a curve
    // of 3 without allocating. Both wrap modes are copied separately below, as they are not part
    // of the keys.
    target.spawnCurve.keys.resize(spawnCurve.keys.size());
    for (size_t i = 0; i < spawnCurve.keys.size(); ++i) {
        target.spawnCurve.keys[i] = spawnCurve.keys[i];
    }
    target.spawnCurve.preWrapMode = spawnCurve.preWrapMode;
    target.spawnCurve.postWrapMode = spawnCurve.postWrapMode;
    target.duration = duration;
    target.numSpawnBursts = numSpawnBursts;
}

} // namespace helpers
