// Step 5 for animation: every enabled animator advances and writes its pose. Advancing runs no
// game code, so the list cannot change while it is walked.
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace engine {

AnimationSystem::AnimationSystem() {
    m_animators.reserve(64);
}

AnimationSystem::~AnimationSystem() {
    for (Animator* animator : m_animators) {
        animator->m_systemIndex = -1;
    }
}

void AnimationSystem::Advance() {
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    for (Animator* animator : m_animators) {
        animator->Advance(animator->m_updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
    }
}

void AnimationSystem::Add(Animator& animator) {
    if (animator.m_systemIndex >= 0) {
        return;
    }
    animator.m_systemIndex = static_cast<int32_t>(m_animators.size());
    m_animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    const int32_t index = animator.m_systemIndex;
    if (index < 0 || index >= static_cast<int32_t>(m_animators.size()) || m_animators[index] != &animator) {
        return;
    }
    // Swap with the last: the order animators advance in does not matter, none reads another.
    Animator* last = m_animators.back();
    m_animators[index] = last;
    last->m_systemIndex = index;
    m_animators.pop_back();
    animator.m_systemIndex = -1;
}

} // namespace engine
