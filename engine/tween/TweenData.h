// The state of one tween or sequence inside the TweenSystem. Private to engine/tween: the Tween and
// Sequence handles and the Tweens factories read it; other folders use those handles.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"

#include <functional>
#include <vector>

namespace engine {

struct TweenSystem::Item {
    float start = 0.f;       ///< seconds from the timeline's start
    float length = 0.f;      ///< the tween's delay plus duration; 0 for callbacks
    uint32_t slot = kNoSlot; ///< the tween, or kNoSlot for a callback
    uint32_t serial = 0;
    int32_t callback = -1; ///< index into the sequence's callbacks
    bool done = false;
};

struct TweenSystem::Data {
    uint32_t serial = 0;
    bool alive = false;
    Property property = Property::Custom;
    bool playing = true;
    bool started = false; ///< start values captured
    bool complete = false;
    bool autoKill = true;
    bool unscaled = false;
    bool hasTransform = false;
    bool hasLink = false;
    bool sorted = false; ///< sequence items ordered by start time
    int64_t createdFrame = -1;
    uint32_t parent = kNoSlot; ///< the sequence that owns this tween
    float delay = 0.f;
    float duration = 0.f; ///< a sequence: the length of its timeline
    float position = 0.f; ///< seconds played, delay included
    Ease ease = kDefaultEase;
    Ref<Transform> transform;
    Ref<Object> link;
    Vector4 from{0.f};
    Vector4 to{0.f};
    Quaternion qFrom = Quat::Identity();
    Quaternion qTo = Quat::Identity();
    std::function<Vector4()> get;
    std::function<void(const Vector4&)> set;
    std::function<void()> onComplete;
    std::vector<Item> items;
    std::vector<std::function<void()>> callbacks;
    float lastStart = 0.f; ///< start of the last entry, where Join places the next one
};

} // namespace engine
