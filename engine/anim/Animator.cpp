// Animator, the component: its fields for content, its place in the AnimationSystem while enabled,
// the once-per-key warnings, and the frame's advance (state machine first, then the pose). Binding,
// the state machine and the pose have files of their own (AnimatorBinding, AnimatorStateMachine,
// AnimatorPose).
#include "engine/anim/Animator.h"

#include "AnimatorRuntime.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace engine {

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("m_controller", &Animator::m_controller)
        .Field("m_speed", &Animator::m_speed)
        .Field("m_updateMode", &Animator::m_updateMode);
}

Animator::Animator() = default;

Animator::~Animator() {
    if (AnimationSystem* system = Engine::RunningSystem<AnimationSystem>(); system && m_systemIndex >= 0) {
        system->Remove(*this);
    }
}

void Animator::OnEnable() {
    AnimationSystem* system = Engine::RunningSystem<AnimationSystem>();
    if (!system) {
        if (FirstWarning(kWarnNoSystem)) {
            Debug::LogWarning("Animator '" + GetGameObject().Name() +
                              "': no AnimationSystem is running, so it will not play; add one with "
                              "engine.AddSystem(std::make_unique<AnimationSystem>())");
        }
        return;
    }
    system->Add(*this);
}

void Animator::OnDisable() {
    if (AnimationSystem* system = Engine::RunningSystem<AnimationSystem>(); system && m_systemIndex >= 0) {
        system->Remove(*this);
    }
}

void Animator::OnDestroy() {
    OnDisable();
}

bool Animator::FirstWarning(int32_t key) const {
    // Grows only when something is wrong, so a per-frame call with a bad name logs once.
    if (std::find(m_warned.begin(), m_warned.end(), key) != m_warned.end()) {
        return false;
    }
    m_warned.push_back(key);
    return true;
}

void Animator::Advance(float deltaTime) {
    Runtime* rt = EnsureBound();
    if (!rt) {
        return;
    }
    const float dt = deltaTime * m_speed;
    for (size_t i = 0; i < rt->layers.size(); ++i) {
        rt->AdvanceLayer(i, dt);
    }
    rt->Evaluate();
}

} // namespace engine
