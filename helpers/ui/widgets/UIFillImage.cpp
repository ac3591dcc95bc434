/*
 * Eases an image's fill towards a target and flashes its colour when the target changes.
 * SetTargetValue picks the flash colour and starts the timer; Update moves the fill and runs the
 * flash in two legs, out and back, told apart by m_backToDefaultColor. Awake records the defaults
 * that OnEnable restores, so it has to run first.
 */
#include "helpers/ui/widgets/UIFillImage.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Image.h"

namespace helpers {

void UIFillImage::Reflect(engine::TypeBuilder<UIFillImage>& t) {
    t.Field("m_smoothTime", &UIFillImage::m_smoothTime)
        .Field("m_colorAnimDuration", &UIFillImage::m_colorAnimDuration)
        .Field("m_colorPositive", &UIFillImage::m_colorPositive)
        .Field("m_colorNegative", &UIFillImage::m_colorNegative)
        .Method("SetTargetValue", &UIFillImage::SetTargetValue);
}

void UIFillImage::Awake() {
    m_image = GetGameObject().GetComponent<engine::Image>();
    engine::Image* image = m_image.Get();
    if (!image) {
        engine::Debug::LogError("UIFillImage " + GetGameObject().Name() + " has no Image on its object");
        return;
    }
    SetTargetValue(image->FillAmount());
    m_fillAmountDefault = image->FillAmount();
    m_colorDefault = image->GetColor();
    m_targetColor = image->GetColor();
}

void UIFillImage::OnEnable() {
    m_colorTimer.Stop();
    m_targetColor = m_colorDefault;
    m_targetValue = m_fillAmountDefault;
    if (engine::Image* image = m_image.Get()) {
        image->SetColor(m_colorDefault);
        image->SetFillAmount(m_fillAmountDefault);
    }
}

void UIFillImage::SetTargetValue(float value) {
    // Compares with the previous target, not with the fill shown: going from a target of 0.8 to
    // 0.5 uses the negative colour even if the image has only reached 0.3. Setting the same target
    // again starts no flash.
    if (value != m_targetValue) {
        m_targetColor = value > m_targetValue ? m_colorPositive : m_colorNegative;
        m_colorTimer.Start(m_colorAnimDuration);
        m_backToDefaultColor = false;
    }
    m_targetValue = value;
}

void UIFillImage::Update() {
    engine::Image* image = m_image.Get();
    if (!image) {
        return;
    }
    // The fill follows scaled time but the colour timer does not, so a flash goes on while the
    // game is paused and the fill waits.
    image->SetFillAmount(engine::Mathf::SmoothDamp(image->FillAmount(), m_targetValue, m_velocity,
                                                   m_smoothTime, engine::Time::DeltaTime()));
    m_colorTimer.UpdateUnscaled();
    if (m_colorTimer.State() != TimerState::Disabled) {
        // Blends from the colour already shown, so the change builds on itself each frame and is
        // not linear.
        image->SetColor(engine::Color::Lerp(image->GetColor(), m_targetColor, m_colorTimer.Progress()));
    }
    // The first run out turns the flash back towards the default colour, the second stops it; a
    // duration of 0.5 makes a flash of about 1 s.
    if (m_colorTimer.Elapsed()) {
        if (m_backToDefaultColor) {
            m_colorTimer.Stop();
        } else {
            m_backToDefaultColor = true;
            m_targetColor = m_colorDefault;
            m_colorTimer.Start(m_colorAnimDuration);
        }
    }
}

} // namespace helpers
