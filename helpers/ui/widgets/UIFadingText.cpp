/*
 * Plays a list of steps on a label and the object that carries it, one step at a time. Create
 * resets the state and sets m_playing, which lets LateUpdate wait out the delay and then
 * interpolate from the last step's end to the current step's target. End clears the flag and
 * releases the object. Without autoDestroy the text stays where the last step left it until Create
 * is called again.
 */
#include "helpers/ui/widgets/UIFadingText.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "helpers/ui/widgets/UIRectPlacement.h"

namespace helpers {

using engine::Vector3;
using engine::Mathf::Lerp;

void UIFadingText::Reflect(engine::TypeBuilder<UIFadingText>& t) {
    t.Field("m_steps", &UIFadingText::m_steps)
        .Field("m_fadeChildImages", &UIFadingText::m_fadeChildImages)
        .Field("m_text", &UIFadingText::m_text);
}

void UIFadingText::Awake() {
    if (!m_text) {
        m_text = GetGameObject().GetComponent<engine::Text>();
    }
}

float UIFadingText::LabelAlpha() const {
    const engine::Text* label = m_text.Get();
    return label ? label->GetColor().a : 0.f;
}

void UIFadingText::SetAlpha(float alpha) {
    if (engine::Text* label = m_text.Get()) {
        engine::Color c = label->GetColor();
        c.a = alpha;
        label->SetColor(c);
    }
}

void UIFadingText::Create(const std::string& text, const Vector3& worldPosition, float delay,
                          bool autoDestroy, std::optional<ObjectHandle> objectHandle) {
    engine::Text* label = m_text.Get();
    if (!label) {
        engine::Debug::LogError("UIFadingText " + GetGameObject().Name() + " has no label to show \"" + text +
                                "\"");
        return;
    }
    m_timer = 0.f;
    m_stepIndex = 0;
    m_textString = text;
    m_autoDestroy = autoDestroy;
    m_delay = delay;
    m_objectHandle = objectHandle;
    // The label's parent is what moves; a label at the top of its tree moves itself.
    engine::GameObject* parent = label->GetGameObject().Parent();
    engine::GameObject& moving = parent ? *parent : label->GetGameObject();
    m_rectTransform = moving.GetComponent<engine::RectTransform>();
    m_moved = &moving.GetTransform();
    label->SetText(m_textString);
    widgets_detail::SetWorldPosition(moving.GetTransform(), worldPosition);
    m_startPosition = worldPosition;
    m_currentStartPosition = worldPosition;
    // The first step fades from whatever alpha the label has at this moment.
    m_currentStartAlpha = label->GetColor().a;
    // A text used again (from a pool) may have been given back while it was still hidden.
    label->SetEnabled(delay == 0.f);
    // The scratch vector is a member so that its storage is reused by later calls. Its raw
    // pointers serve only this copy; the Refs made from them can be tested later, when an image
    // may be gone.
    m_scratchImages.clear();
    GetGameObject().GetComponentsInChildren(m_scratchImages, true);
    m_childImages.clear();
    for (engine::Image* image : m_scratchImages) {
        m_childImages.emplace_back(image);
    }
    m_playing = true;
}

void UIFadingText::LateUpdate() {
    if (!m_playing) {
        return;
    }
    m_timer += engine::Time::DeltaTime();
    // A delay of 0 means that there is none or that it is over. The time past the delay is
    // dropped: with a delay of 0.5 and the timer at 0.51, the label appears and the first step
    // starts from 0 in this same frame.
    if (m_delay != 0.f) {
        if (m_timer <= m_delay) {
            return;
        }
        m_timer = 0.f;
        m_delay = 0.f;
        if (engine::Text* label = m_text.Get()) {
            label->SetEnabled(true);
        }
    }
    if (!Done()) {
        const FadingTextStep& step = m_steps[static_cast<size_t>(m_stepIndex)];
        // A step of no length shows its end at once.
        const float t = step.duration > 0.f ? m_timer / step.duration : 1.f;
        // Offsets do not add up: steps of 50 and then 80 in y move the text up by 50 and then by
        // 30 more.
        const Vector3 end = m_startPosition + step.endPosition;
        Vector3 position;
        if (step.useCurves) {
            position = {Lerp(m_currentStartPosition.x, end.x, step.interpolationCurveX.Evaluate(t)),
                        Lerp(m_currentStartPosition.y, end.y, step.interpolationCurveY.Evaluate(t)),
                        Lerp(m_currentStartPosition.z, end.z, step.interpolationCurveZ.Evaluate(t))};
        } else {
            // The timer is compared with the duration only after drawing, so t can pass 1 in a
            // step's last frame (0.51 / 0.5 = 1.02). The clamp makes the move land exactly on its
            // end.
            position = m_currentStartPosition + (end - m_currentStartPosition) * engine::Mathf::Clamp01(t);
        }
        if (engine::Transform* moved = m_moved.Get()) {
            widgets_detail::SetWorldPosition(*moved, position);
        }
        // With curves, the alpha curve's value is the alpha itself, not a blend, so neither the
        // starting alpha nor endAlpha plays a part.
        const float alpha =
            step.useCurves ? step.m_alphaCurve.Evaluate(t) : Lerp(m_currentStartAlpha, step.endAlpha, t);
        SetAlpha(alpha);
        // At most one step ends per frame, and its surplus time is dropped. The next step starts
        // from the exact end position, even where a curve left the text elsewhere, but from the
        // alpha the label really has, which is why SetAlpha comes first.
        if (m_timer > step.duration) {
            m_timer = 0.f;
            m_currentStartPosition = end;
            m_currentStartAlpha = LabelAlpha();
            ++m_stepIndex;
        }
        if (m_fadeChildImages) {
            for (const engine::Ref<engine::Image>& ref : m_childImages) {
                if (engine::Image* image = ref.Get()) {
                    engine::Color c = image->GetColor();
                    c.a = alpha;
                    image->SetColor(c);
                }
            }
        }
    }
    // Tested again because the index may just have advanced: the text ends in the same frame as
    // its last step. An empty step list ends it as soon as the delay is over.
    if (Done() && m_autoDestroy) {
        End();
    }
}

void UIFadingText::End() {
    // Cleared first so that a text waiting in its pool is left alone by LateUpdate until the next
    // Create.
    m_playing = false;
    if (m_objectHandle) {
        m_objectHandle->Free();
        return;
    }
    // The floating text is the label's parent (what moved): it goes, with the label; what holds it
    // (a canvas, a screen) stays.
    engine::Transform* moved = m_moved.Get();
    engine::Destroy(moved ? &moved->GetGameObject() : &GetGameObject());
}

} // namespace helpers
