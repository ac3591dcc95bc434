// The window step animator: linear segments through designer keyframes, on unscaled time.
#include "helpers/ui/UIWindowAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace helpers {

using engine::Vector2;
using engine::Vector3;

// Moves, scales and tints a window through the steps of one animation from m_animationData.
// PlayAnimation resets the state and then picks the animation; each frame Advance interpolates the
// current step and, at its end, makes that step's target the start of the next. m_animationIndex
// and m_stepIndex together tell whether something plays, and an index of -1 means nothing does.
// EnableReset records the object's own position, scale and colours once, and step positions and
// tints are worked out from these.
void UIWindowAnimationStep::Reflect(engine::TypeBuilder<UIWindowAnimationStep>& t) {
    t.Field("duration", &UIWindowAnimationStep::duration)
        .Field("endPosition", &UIWindowAnimationStep::endPosition)
        .Field("endScale", &UIWindowAnimationStep::endScale)
        .Field("colorGradient", &UIWindowAnimationStep::colorGradient);
}

void UIWindowAnimation::Reflect(engine::TypeBuilder<UIWindowAnimation>& t) {
    t.Field("m_steps", &UIWindowAnimation::m_steps);
}

void UIWindowAnimationData::Reflect(engine::TypeBuilder<UIWindowAnimationData>& t) {
    t.Field("m_animations", &UIWindowAnimationData::m_animations);
}

void UIWindowAnimator::Reflect(engine::TypeBuilder<UIWindowAnimator>& t) {
    t.Field("m_animationData", &UIWindowAnimator::m_animationData)
        .Field("m_autoStart", &UIWindowAnimator::m_autoStart)
        .Field("m_autoStartAnimationIndex", &UIWindowAnimator::m_autoStartAnimationIndex)
        .Field("m_autoSetGraphics", &UIWindowAnimator::m_autoSetGraphics)
        .Field("m_graphics", &UIWindowAnimator::m_graphics)
        .Field("m_colorAlphaOnly", &UIWindowAnimator::m_colorAlphaOnly)
        .Field("m_updatePosition", &UIWindowAnimator::m_updatePosition)
        .Field("m_updateScale", &UIWindowAnimator::m_updateScale)
        .Field("m_finalAction", &UIWindowAnimator::m_finalAction);
}

const UIWindowAnimation* UIWindowAnimator::GetCurrentAnimation() const {
    // Indices outside the designer's arrays read as no animation rather than as a crash.
    if (m_animationIndex < 0 || !m_animationData ||
        size_t(m_animationIndex) >= m_animationData->m_animations.size()) {
        return nullptr;
    }
    return &m_animationData->m_animations[size_t(m_animationIndex)];
}

// False for a missing animation, an animation without steps and one that has finished; a window
// using this animator waits on it before carrying out its final action.
bool UIWindowAnimator::IsPlayingAnimation() const {
    const UIWindowAnimation* animation = GetCurrentAnimation();
    return animation && size_t(m_stepIndex) < animation->m_steps.size();
}

void UIWindowAnimator::EnableReset() {
    m_rectTransform = GetGameObject().GetComponent<engine::RectTransform>();
    m_stepIndex = 0;
    m_timer = 0.f;
    m_finalAction = FinalAction::None;
    // Captured a single time: a later reset can happen halfway through an animation, when the
    // current values are no longer the resting ones.
    if (!m_initialized) {
        if (engine::RectTransform* rt = m_rectTransform.Get()) {
            m_initialPosition = rt->AnchoredPosition();
        }
        m_initialScale = GetTransform().LocalScale();
        m_initialFinalAction = m_finalAction;
        if (m_autoSetGraphics) {
            std::vector<engine::Graphic*> found;
            GetGameObject().GetComponentsInChildren(found, false);
            m_graphics.clear();
            m_originalColors.clear();
            for (engine::Graphic* g : found) {
                // Tinting a mask's graphic would change what it clips.
                if (g->GetGameObject().GetComponent<engine::Mask>()) {
                    continue;
                }
                m_graphics.emplace_back(g);
                m_originalColors.push_back(g->GetColor());
            }
        } else {
            m_originalColors.clear();
            for (const auto& g : m_graphics) {
                m_originalColors.push_back(g ? g->GetColor() : engine::Color::White());
            }
        }
        m_initialized = true;
    }
    // Playback starts from the recorded pose, wherever the last one left the object.
    m_currentStartPosition = m_initialPosition;
    m_currentStartScale = m_initialScale;
    m_animationIndex = m_autoStart ? m_autoStartAnimationIndex : -1;
}

void UIWindowAnimator::PlayAnimation(int animationIndex, FinalAction finalAction) {
    // The reset writes both the final action and the index, so the arguments must be stored after
    // it.
    EnableReset();
    m_finalAction = finalAction;
    m_animationIndex = animationIndex;
}

void UIWindowAnimator::SetInitialPosition(const Vector3& screenPosition) {
    if (engine::RectTransform* rt = GetGameObject().GetComponent<engine::RectTransform>()) {
        rt->SetAnchoredPosition({screenPosition.x, screenPosition.y});
    }
    // Both writes matter: the first EnableReset reads the position back from the RectTransform,
    // while later ones rely on m_initialPosition alone.
    m_initialPosition = {screenPosition.x, screenPosition.y};
}

void UIWindowAnimator::OnEnable() {
    // An animation chosen before this point is dropped; only m_autoStart makes one play from here.
    EnableReset();
}

void UIWindowAnimator::Start() {
    Advance(engine::Time::UnscaledDeltaTime());
}

void UIWindowAnimator::Update() {
    Advance(engine::Time::UnscaledDeltaTime());
}

void UIWindowAnimator::OnDisable() {
    m_finalAction = m_initialFinalAction;
}

void UIWindowAnimator::Advance(float dt) {
    const UIWindowAnimation* animation = GetCurrentAnimation();
    if (!animation || size_t(m_stepIndex) >= animation->m_steps.size()) {
        return; // nothing playing
    }
    m_timer += dt;
    const UIWindowAnimationStep& step = animation->m_steps[size_t(m_stepIndex)];
    // A step of 0.5 seconds is at t = 0.4 after 0.2 seconds. A duration of zero or less completes
    // on its first frame instead of dividing by zero.
    const float t = step.duration <= 0.f ? 1.f : std::clamp(m_timer / step.duration, 0.f, 1.f);
    engine::RectTransform* rt = m_rectTransform.Get();
    if (m_updatePosition && rt) {
        // The offset counts from the initial position, not from the previous step: starting at x =
        // 100, steps with 40 and then 0 go to 140 and back to 100.
        const Vector2 target = m_initialPosition + step.endPosition;
        const Vector2 p = m_currentStartPosition + (target - m_currentStartPosition) * t;
        rt->SetAnchoredPosition(p);
    }
    if (m_updateScale) {
        // Unlike the position, endScale is the final scale itself, not a factor on the initial
        // one.
        const Vector3 target{step.endScale.x, step.endScale.y, 0.f};
        GetTransform().SetLocalScale(m_currentStartScale + (target - m_currentStartScale) * t);
    }
    const engine::Color g = step.colorGradient.Evaluate(t);
    for (size_t i = 0; i < m_graphics.size() && i < m_originalColors.size(); ++i) {
        engine::Graphic* graphic = m_graphics[i].Get();
        if (!graphic) {
            continue;
        }
        // Both branches start from the recorded colour so that the tint does not compound: an
        // original alpha of 0.8 with a gradient alpha of 0.5 gives 0.4 however many frames pass.
        // In alpha-only mode red, green and blue keep their current values.
        if (m_colorAlphaOnly) {
            engine::Color c = graphic->GetColor();
            c.a = g.a * m_originalColors[i].a;
            graphic->SetColor(c);
        } else {
            graphic->SetColor(m_originalColors[i] * g);
        }
    }
    if (t < 1.f) {
        return;
    }
    // The step is complete; time beyond its end is dropped, not carried into the next step.
    m_timer = 0.f;
    m_currentStartPosition = m_initialPosition + step.endPosition;
    m_currentStartScale = Vector3{step.endScale.x, step.endScale.y, 0.f};
    ++m_stepIndex;
    if (size_t(m_stepIndex) < animation->m_steps.size()) {
        return;
    }
    // Ends playback, so a window that passed FinalAction::None sees IsPlayingAnimation turn false
    // and can finish its close.
    m_animationIndex = -1;
    switch (m_finalAction) {
    case FinalAction::Loop:
        EnableReset();
        break;
    case FinalAction::DestroySelf:
        engine::Destroy(&GetGameObject());
        break;
    case FinalAction::DisableSelf:
        GetGameObject().SetActive(false);
        break;
    case FinalAction::None:
        break;
    }
}

} // namespace helpers
