/*
 * Builds one tween sequence from the step list and plays it from the pose remembered in Awake.
 * Awake also builds the first sequence, so it has to run before PlayAnimation. PlayAnimation
 * starts a sequence that is waiting, or builds a new one when the last has ended; OnEnable goes
 * through it too.
 */
#include "helpers/ui/widgets/UIElementTweener.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "helpers/ui/widgets/UIRectPlacement.h"

namespace helpers {

void UIElementTweener::Reflect(engine::TypeBuilder<UIElementTweener>& t) {
    t.Field("m_autoPlay", &UIElementTweener::m_autoPlay)
        .Field("m_animationSpeed", &UIElementTweener::m_animationSpeed)
        .Field("m_steps", &UIElementTweener::m_steps)
        .Method("PlayAnimation", &UIElementTweener::PlayAnimation);
}

void UIElementTweener::Awake() {
    engine::GameObject& go = GetGameObject();
    m_transform = go.GetComponent<engine::RectTransform>();
    engine::Graphic* graphic = go.GetComponent<engine::Image>();
    if (!graphic) {
        graphic = go.GetComponent<engine::Text>();
    }
    m_graphic = graphic;
    m_startPos = GetTransform().Position();
    m_startScale = GetTransform().LocalScale();
    BuildSequence();
}

void UIElementTweener::BuildSequence() {
    m_sequence = engine::Tweens::CreateSequence(true);
    m_sequence.SetUpdate(true);
    engine::Transform& transform = GetTransform();
    for (const UITweenStep& step : m_steps) {
        // A speed of 2 turns a 0.5 s step into 0.25 s; the speed must not be 0. The division is
        // done while building, so a change to the speed or the steps shows only in the next
        // sequence built.
        const float d = step.duration / m_animationSpeed;
        switch (step.type) {
        case UITweenStepType::MoveAnchorPos:
            if (engine::RectTransform* rect = m_transform.Get()) {
                // The lambdas hold a Ref and test it on every call, because the rectangle may be
                // destroyed while the tween still exists.
                engine::Ref<engine::RectTransform> target = rect;
                m_sequence.Append(
                    engine::Tweens::To(
                        [target] { return target ? target->AnchoredPosition() : engine::Vector2{0.f}; },
                        [target](engine::Vector2 v) {
                            if (target) {
                                target->SetAnchoredPosition(v);
                            }
                        },
                        step.endValue2D, d)
                        .SetTarget(rect));
            }
            break;
        case UITweenStepType::ScaleNonUniform:
            m_sequence.Append(engine::Tweens::Scale(
                transform, engine::Vector3{step.endValue2D.x, step.endValue2D.y, 0.f}, d));
            break;
        case UITweenStepType::Scale:
            m_sequence.Append(engine::Tweens::Scale(transform, step.endValue1D, d));
            break;
        // Appends nothing, so the step's duration is not waited out either.
        case UITweenStepType::None:
            break;
        }
    }
}

void UIElementTweener::ResetPose() {
    widgets_detail::SetWorldPosition(GetTransform(), m_startPos);
    GetTransform().SetLocalScale(m_startScale);
}

void UIElementTweener::PlayAnimation() {
    // A sequence that has ended (killed at completion) reads as inactive: it is forgotten.
    if (m_sequence.IsActive()) {
        if (m_sequence.IsPlaying()) {
            return;
        }
        ResetPose();
        m_sequence.Play();
        return;
    }
    // The pose is put back before the sequence plays, so that the steps set out from the
    // remembered pose and not from where the last play ended.
    ResetPose();
    BuildSequence();
    m_sequence.Play();
}

void UIElementTweener::OnEnable() {
    if (m_autoPlay) {
        PlayAnimation();
    }
}

// Ends the sequence with the element, so that no tween goes on writing to a transform that is
// being destroyed.
void UIElementTweener::OnDestroy() {
    m_sequence.Kill();
}

} // namespace helpers
