/*
 * Interpolates between a start and a target value by the timer's progress and caches the formatted
 * result. SetTargetValue restarts the count from the value now shown, so a change in mid-count
 * does not jump.
 */
#include "helpers/ui/widgets/UINumberTextAnimator.h"

#include "helpers/HelperFunctions.h"

#include <cmath>
#include <limits>

namespace helpers {

UINumberTextAnimator::UINumberTextAnimator(double initialValue, bool isInteger, float duration,
                                           float epsilon) {
    Reset(initialValue, isInteger, duration, epsilon);
}

void UINumberTextAnimator::Reset(double initialValue, bool isInteger, float duration, float epsilon) {
    m_timer.Start(0.f);
    m_duration = duration;
    m_epsilon = epsilon;
    m_isInteger = isInteger;
    // With all three values equal, Update yields initialValue whatever the timer's progress.
    m_startValue = initialValue;
    m_targetValue = initialValue;
    m_currentValue = initialValue;
    RefreshText();
}

void UINumberTextAnimator::SetTargetValue(double value) {
    // The bound is the smallest positive float, so in effect only an equal value is ignored.
    if (std::abs(value - m_targetValue) < double(std::numeric_limits<float>::denorm_min())) {
        return;
    }
    m_targetValue = value;
    m_startValue = m_currentValue;
    m_timer.Start(m_duration);
}

bool UINumberTextAnimator::IsDone() const {
    return std::abs(m_currentValue - m_targetValue) < double(m_epsilon);
}

void UINumberTextAnimator::Update() {
    m_timer.UpdateUnscaled();
    m_currentValue = HelperFunctions::LerpDouble(m_startValue, m_targetValue, m_timer.Progress());
    if (IsDone()) {
        m_currentValue = m_targetValue;
        // Moving the start too keeps later frames on the target.
        m_startValue = m_targetValue;
    }
    if (m_isInteger) {
        // The default rounding mode rounds halves to the even neighbour.
        m_currentValue = std::nearbyint(m_currentValue);
    }
    RefreshText();
}

void UINumberTextAnimator::RefreshText() {
    // The flag forces the first formatting, even for a value of 0, which m_textValue already
    // holds.
    if (m_textValid && m_textValue == m_currentValue) {
        return;
    }
    m_text = HelperFunctions::FormatIdleGameGold(m_currentValue);
    m_textValue = m_currentValue;
    m_textValid = true;
}

} // namespace helpers
