// UIFillImage: a bar whose fill follows a target smoothly (a critically damped spring on scaled
// time) and flashes a colour when the target changes: the positive colour when it rises, the
// negative one when it falls, each fade (there and back to the image's own colour) lasting
// m_colorAnimDuration of unscaled time. Sits on a filled image.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "helpers/Timer.h"

namespace engine {
class Image;
}

namespace helpers {

class UIFillImage : public engine::Behaviour {
    ENGINE_COMPONENT(UIFillImage, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIFillImage>& t);

    /// Seconds the fill takes to settle (roughly).
    float m_smoothTime = 0.5f;
    /// Seconds of each colour fade.
    float m_colorAnimDuration = 0.5f;
    engine::Color m_colorPositive{0.f, 1.f, 0.f, 1.f};
    engine::Color m_colorNegative{1.f, 0.f, 0.f, 1.f};

    engine::Image* Image() const { return m_image.Get(); }
    float TargetValue() const { return m_targetValue; }
    /// Sets the fill target (0..1); a change flashes.
    void SetTargetValue(float value);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Ref<engine::Image> m_image;
    float m_targetValue = 0.f;
    engine::Color m_targetColor = engine::Color::White();
    float m_velocity = 0.f;
    engine::Color m_colorDefault = engine::Color::White();
    Timer m_colorTimer;
    bool m_backToDefaultColor = false;
    float m_fillAmountDefault = 0.f;
};

} // namespace helpers
