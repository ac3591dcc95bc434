// UINumberTextAnimator: counts a shown number from its value towards a target over a fixed time on
// unscaled time, and keeps the number's text. A plain object advanced by its owner once a frame.
#pragma once

#include "helpers/Timer.h"

#include <string>

namespace helpers {

class UINumberTextAnimator {
public:
    UINumberTextAnimator(double initialValue, bool isInteger, float duration, float epsilon);

    /// Shows initialValue at once, with the given rounding, count length (seconds) and tolerance.
    void Reset(double initialValue, bool isInteger, float duration, float epsilon);
    /// Advances the count by the unscaled frame time and refreshes the text.
    void Update();

    /// The shown value as text (the number's shortest round-trip form).
    const std::string& Text() const { return m_text; }
    double TargetValue() const { return m_targetValue; }
    /// Starts a count from the shown value; a value equal to the target is ignored.
    void SetTargetValue(double value);
    double CurrentValue() const { return m_currentValue; }
    bool IsInteger() const { return m_isInteger; }
    void SetIsInteger(bool isInteger) { m_isInteger = isInteger; }
    /// Seconds one count takes.
    float Duration() const { return m_duration; }
    void SetDuration(float duration) { m_duration = duration; }
    /// The shown value is within the tolerance of the target.
    bool IsDone() const;

private:
    void RefreshText();

    std::string m_text;
    double m_targetValue = 0.0;
    double m_currentValue = 0.0;
    bool m_isInteger = true;
    float m_duration = 1.f;
    float m_epsilon = 0.001f;
    double m_startValue = 0.0;
    Timer m_timer;
    /// The value m_text was made from; the text is only formatted again when it changes.
    double m_textValue = 0.0;
    bool m_textValid = false;
};

} // namespace helpers
