// Starting tweens: each factory fills one slot of the running TweenSystem.
#include "engine/tween/Tweens.h"

#include "TweenData.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

#include <string>

namespace engine {

namespace {

// Creates tweens by claiming a slot in the running TweenSystem and filling in the end value; the
// start value is left for the system to read when the tween first runs. The typed factories pass
// through Start, which ties the slot to a transform or, for the getter and setter forms, stores
// wrappers that convert the value to and from Vector4, so the system interpolates them all alike.
// CreateSequence claims a slot directly, and Kill scans the slots for tweens tied to an object.
TweenSystem* RequireSystem(const char* operation) {
    TweenSystem* system = Engine::RunningSystem<TweenSystem>();
    if (!system) {
        Debug::LogError(
            std::string("Tweens.") + operation +
            ": no TweenSystem is running; add one with engine.AddSystem(std::make_unique<TweenSystem>())");
    }
    return system;
}

/// Negative or NaN durations are treated as 0: the tween jumps to its end on its first step.
float SafeDuration(float duration) {
    // NaN compares false with everything, so it takes the 0 branch together with negative values.
    return duration > 0.f ? duration : 0.f;
}

} // namespace

// Shared path of the typed factories. The operation name is used only in the logged error, and
// fill runs once, before this returns, so it may capture the caller's arguments by reference and
// move from them.
template <typename Property, typename Fill>
Tween Tweens::Start(const char* operation, Property property, Transform* target, float duration,
                    Fill&& fill) {
    TweenSystem* system = RequireSystem(operation);
    if (!system) {
        return {};
    }
    const uint32_t slot = system->Create(property);
    TweenSystem::Data& d = *system->m_slots[slot];
    if (target) {
        d.transform = target;
        // Lets TargetAlive notice a destroyed transform; without the flag a lost one would look
        // like a tween that never had any.
        d.hasTransform = true;
    }
    fill(d);
    d.duration = SafeDuration(duration);
    // The serial was assigned by Create; pairing it with the slot keeps this handle from matching
    // a later tween in the same slot.
    return Tween(slot, d.serial);
}

Tween Tweens::LocalRotate(Transform& target, const Vector3& eulerDegrees, float duration) {
    // Only the end rotation is set here; CaptureStart reads the matching local rotation into qFrom
    // on the first run.
    return Start("LocalRotate", TweenSystem::Property::LocalRotation, &target, duration,
                 [&](TweenSystem::Data& d) { d.qTo = Quat::Euler(eulerDegrees); });
}

Tween Tweens::Rotate(Transform& target, const Vector3& eulerDegrees, float duration) {
    return Start("Rotate", TweenSystem::Property::Rotation, &target, duration,
                 [&](TweenSystem::Data& d) { d.qTo = Quat::Euler(eulerDegrees); });
}

Tween Tweens::Move(Transform& target, const Vector3& position, float duration) {
    // The fourth component is 0 at both ends, so it stays 0 throughout and is dropped when Apply
    // converts back to Vector3.
    return Start("Move", TweenSystem::Property::Position, &target, duration,
                 [&](TweenSystem::Data& d) { d.to = Vector4(position, 0.f); });
}

Tween Tweens::LocalMove(Transform& target, const Vector3& localPosition, float duration) {
    return Start("LocalMove", TweenSystem::Property::LocalPosition, &target, duration,
                 [&](TweenSystem::Data& d) { d.to = Vector4(localPosition, 0.f); });
}

Tween Tweens::Scale(Transform& target, float scale, float duration) {
    // One factor for all three axes: a scale of 2 becomes (2, 2, 2) and goes through the per-axis
    // overload.
    return Scale(target, Vector3(scale), duration);
}

Tween Tweens::Scale(Transform& target, const Vector3& scale, float duration) {
    return Start("Scale", TweenSystem::Property::LocalScale, &target, duration,
                 [&](TweenSystem::Data& d) { d.to = Vector4(scale, 0.f); });
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                 float duration) {
    return Start("To", TweenSystem::Property::Custom, nullptr, duration, [&](TweenSystem::Data& d) {
        // The getter is moved into the slot and lives until the slot is reset. When it is empty,
        // the tween starts from 0.
        d.get = [g = std::move(getter)] {
            return Vector4(g ? g() : 0.f, 0.f, 0.f, 0.f);
        };
        // An empty setter is tolerated: the tween still runs for its duration and calls its
        // completion callback, but writes nothing.
        d.set = [s = std::move(setter)](const Vector4& v) {
            if (s) {
                s(v.x);
            }
        };
        // The number travels in x, and the unused components are 0 at both ends. From 2 to 6 at an
        // eased value of 0.5, the setter receives 4.
        d.to = Vector4(endValue, 0.f, 0.f, 0.f);
    });
}

Tween Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                 float duration) {
    return Start("To", TweenSystem::Property::Custom, nullptr, duration, [&](TweenSystem::Data& d) {
        // The two coordinates fill x and y, with zeros behind them.
        d.get = [g = std::move(getter)] {
            return g ? Vector4(g(), 0.f, 0.f) : Vector4(0.f);
        };
        d.set = [s = std::move(setter)](const Vector4& v) {
            if (s) {
                s(Vector2(v));
            }
        };
        d.to = Vector4(endValue, 0.f, 0.f);
    });
}

Tween Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                 float duration) {
    return Start("To", TweenSystem::Property::Custom, nullptr, duration, [&](TweenSystem::Data& d) {
        d.get = [g = std::move(getter)] {
            return g ? Vector4(g(), 0.f) : Vector4(0.f);
        };
        d.set = [s = std::move(setter)](const Vector4& v) {
            if (s) {
                s(Vector3(v));
            }
        };
        d.to = Vector4(endValue, 0.f);
    });
}

Tween Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
                 float duration) {
    return Start("To", TweenSystem::Property::Custom, nullptr, duration, [&](TweenSystem::Data& d) {
        d.get = [g = std::move(getter)] {
            // Without a getter the start has 1 in its last component, unlike the other overloads,
            // which start from all zeros.
            return g ? g().ToVector4() : Vector4(0.f, 0.f, 0.f, 1.f);
        };
        d.set = [s = std::move(setter)](const Vector4& v) {
            if (s) {
                s(Color(v.x, v.y, v.z, v.w));
            }
        };
        d.to = endValue.ToVector4();
    });
}

Sequence Tweens::CreateSequence(bool paused) {
    TweenSystem* system = RequireSystem("CreateSequence");
    if (!system) {
        return {};
    }
    const uint32_t slot = system->Create(TweenSystem::Property::Sequence);
    TweenSystem::Data& d = *system->m_slots[slot];
    // Paused only keeps Advance from stepping it; entries can still be added. A playing sequence
    // must be filled before its first step, which marks it started and closes it. Its duration
    // stays 0 until entries extend it.
    d.playing = !paused;
    return Sequence(slot, d.serial);
}

int Tweens::Kill(const Object& target, bool complete) {
    TweenSystem* system = Engine::RunningSystem<TweenSystem>();
    if (!system) {
        return 0;
    }
    int killed = 0;
    // Goes by index and reads the size each time, because completion callbacks may create tweens
    // and grow the vector.
    for (uint32_t i = 0; i < system->m_slots.size(); ++i) {
        TweenSystem::Data& d = *system->m_slots[i];
        // Children are reached only through their sequence, so a nested tween tied to the target
        // is left running when its sequence does not match.
        if (!d.alive || d.parent != TweenSystem::kNoSlot) {
            continue;
        }
        const Transform* transform = d.hasTransform ? d.transform.Get() : nullptr;
        // Matches the object set with SetTarget, the tweened transform itself, or the game object
        // owning that transform. Passing a game object therefore also finds a Move started on its
        // transform.
        const bool matches = (d.hasLink && d.link.GetObject() == &target) || transform == &target ||
                             (transform && &transform->GetGameObject() == &target);
        if (!matches) {
            continue;
        }
        if (complete) {
            // Runs callbacks that may kill this tween themselves. The KillSlot below then does
            // nothing, and the tween still counts as killed.
            system->CompleteSlot(i);
        }
        system->KillSlot(i);
        ++killed;
    }
    return killed;
}

} // namespace engine
