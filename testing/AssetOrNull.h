// For tests that load content and read the problems through Assets::TakeErrors: the loaded asset,
// or null where the load failed, as the fields and checks of a test expect it.
#pragma once

#include "engine/content/Assets.h"

#include <utility>

namespace testing_support {

/// The asset, or null when loading it failed (the reasons are reported and kept for TakeErrors).
template <class T> engine::AssetRef<T> AssetOrNull(engine::Result<engine::AssetRef<T>> loaded) {
    return loaded ? std::move(loaded).Value() : nullptr;
}

} // namespace testing_support
