// UIElementTweener: plays a designer's list of tween steps (scales, moves of the anchored position)
// on a UI element, one after another, on unscaled time, each time the element is enabled (or when
// PlayAnimation is called). A play that is already running is not restarted.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "helpers/ui/widgets/UITweenStep.h"

#include <vector>

namespace engine {
class Graphic;
class RectTransform;
} // namespace engine

namespace helpers {

class UIElementTweener : public engine::Behaviour {
    ENGINE_COMPONENT(UIElementTweener, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIElementTweener>& t);

    /// Play when enabled.
    bool m_autoPlay = true;
    /// Step durations are divided by it.
    float m_animationSpeed = 1.f;
    std::vector<UITweenStep> m_steps;

    /// Plays the steps from the element's remembered pose, unless they are playing already.
    void PlayAnimation();
    /// The sequence being played or waiting to play (inactive once it has ended).
    const engine::Sequence& CurrentSequence() const { return m_sequence; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void BuildSequence();
    void ResetPose();

    engine::Sequence m_sequence;
    engine::Vector3 m_startPos{0.f};
    engine::Vector3 m_startScale{1.f};
    engine::Ref<engine::RectTransform> m_transform;
    engine::Ref<engine::Graphic> m_graphic;
};

} // namespace helpers
