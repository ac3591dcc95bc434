// TweenSystem: the engine service that owns every tween and advances them in step 5 of the frame,
// each on scaled or unscaled frame time. Game code reaches it through Tweens (start) and the Tween
// and Sequence handles (control), which find it through the running engine; tests add it with
// engine.AddSystem(std::make_unique<TweenSystem>()). Stepping allocates nothing; creating tweens
// does. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class TweenSystem final : public EngineSystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    SystemRank Rank() const override { return SystemRank::Tweens; }
    void Advance() override;

    /// Live tweens and sequences, those inside sequences included.
    size_t ActiveCount() const;

private:
    friend class Tween;
    friend class Sequence;
    friend class Tweens;
    struct Data;
    struct Item;
    enum class Property : uint8_t {
        LocalRotation,
        Rotation,
        Position,
        LocalPosition,
        LocalScale,
        Custom,
        Sequence
    };
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    /// A new tween of the property, playing; returns its slot.
    uint32_t Create(Property property);
    Data* Resolve(uint32_t slot, uint32_t serial) const;
    /// Resolve in the running engine's system; null when none runs or the tween is gone.
    static Data* ResolveCurrent(uint32_t slot, uint32_t serial);
    /// Puts the tween (or sequence) at a time of its own, delay included: captures its start values
    /// when it starts, applies its value, runs what a sequence has due and, at the end, completes it.
    void GoTo(uint32_t slot, float position);
    void RunTimeline(uint32_t slot, float time);
    void CaptureStart(Data& d);
    void Apply(Data& d, float eased, bool atEnd);
    void CallOnComplete(uint32_t slot);
    void CompleteSlot(uint32_t slot);
    void KillSlot(uint32_t slot);
    void RestartSlot(uint32_t slot);
    bool TargetAlive(const Data& d) const;
    /// Delay plus duration.
    static float TotalDuration(const Data& d);
    enum class Placement : uint8_t { Append, Join, Insert };
    /// Adds a tween (childSlot) or, with childSlot = kNoSlot, a callback to a sequence that has not
    /// started; logs why and returns false when it cannot.
    bool AddToSequence(uint32_t sequenceSlot, uint32_t sequenceSerial, Placement placement, float atTime,
                       uint32_t childSlot, uint32_t childSerial, std::function<void()>* callback,
                       const char* operation);
    void AddInterval(uint32_t sequenceSlot, uint32_t sequenceSerial, float seconds);
    void FlushFree();

    static uint32_t s_nextSerial;

    /// Heap objects, so that a tween being stepped stays in place while callbacks create others.
    std::vector<std::unique_ptr<Data>> m_slots;
    std::vector<uint32_t> m_freeSlots;
    /// Killed slots, reused only after the current step, since a callback of theirs may be running.
    std::vector<uint32_t> m_pendingFree;
    bool m_advancing = false;
};

inline TweenSystem::Data* TweenSystem::ResolveCurrent(uint32_t slot, uint32_t serial) {
    const TweenSystem* system = Engine::RunningSystem<TweenSystem>();
    return system ? system->Resolve(slot, serial) : nullptr;
}

} // namespace engine
