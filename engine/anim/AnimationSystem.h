// AnimationSystem: the engine service that advances every enabled Animator in step 5 of the frame,
// on scaled or unscaled frame time as each animator asks. Animators join it when enabled and leave
// when disabled, finding it through the running engine (Engine::RunningSystem); tests add it with
// engine.AddSystem(std::make_unique<AnimationSystem>()).
// Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <cstddef>
#include <vector>

namespace engine {

class Animator;

class AnimationSystem final : public EngineSystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;

    SystemRank Rank() const override { return SystemRank::Animation; }
    void Advance() override;

    /// Enabled animators on active objects.
    size_t AnimatorCount() const { return m_animators.size(); }

private:
    friend class Animator;
    void Add(Animator& animator);
    void Remove(Animator& animator);

    std::vector<Animator*> m_animators; ///< each knows its index; removed before it dies
};

} // namespace engine
