// Announced by level loading at once, before a level's copy is made (newSceneLoaded false) and
// after it (true).
#pragma once

#include "helpers/BaseEvent.h"

namespace helpers {

struct LoadingScenePrefabEvent final : BaseEvent {
    static constexpr uint32_t ID = 0xDB189993u;
    LoadingScenePrefabEvent(int prev, int next, bool loaded)
        : BaseEvent(ID), prevSceneIndex(prev), newSceneIndex(next), newSceneLoaded(loaded) {}

    int prevSceneIndex;  ///< the index live before the load; -1 for the first load
    int newSceneIndex;   ///< the index actually loaded (after wrapping)
    bool newSceneLoaded; ///< false before the copy is made, true after
};

} // namespace helpers
