// UIFadingText: a floating text ("+10"): Create places the label's parent rectangle at a world
// position and, after an optional delay, plays the steps, each moving it and fading the label (and,
// if asked, the images below it). Scaled time, after every other update of the frame: it waits while
// the game is paused. Done, it is given back to its pool or destroyed when asked to.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "helpers/ObjectHandle.h"
#include "helpers/ui/widgets/FadingTextStep.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class RectTransform;
class Text;
class Transform;
} // namespace engine

namespace helpers {

class UIFadingText : public engine::Behaviour {
    ENGINE_COMPONENT(UIFadingText, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIFadingText>& t);

    std::vector<FadingTextStep> m_steps;
    /// Give the images below the component the label's alpha too.
    bool m_fadeChildImages = false;
    /// The label; the label on this object when none is set.
    engine::Ref<engine::Text> m_text;

    /// Every step has played.
    bool Done() const { return m_stepIndex >= static_cast<int>(m_steps.size()); }
    int StepIndex() const { return m_stepIndex; }
    const std::string& TextString() const { return m_textString; }

    /// Starts the floating text at worldPosition after delay seconds (scaled); with autoDestroy it
    /// ends itself after the last step: given back through objectHandle when one is given.
    void Create(const std::string& text, const engine::Vector3& worldPosition, float delay, bool autoDestroy,
                std::optional<ObjectHandle> objectHandle = std::nullopt);

    void Awake() override;
    void LateUpdate() override;

private:
    void SetAlpha(float alpha);
    float LabelAlpha() const;
    void End();

    engine::Vector3 m_startPosition{0.f};
    std::string m_textString;
    float m_timer = 0.f;
    int m_stepIndex = 0;
    engine::Vector3 m_currentStartPosition{0.f};
    float m_currentStartAlpha = 1.f;
    float m_delay = 0.f;
    engine::Ref<engine::RectTransform> m_rectTransform;
    /// What moves: the label's parent (the label itself at the top of its tree).
    engine::Ref<engine::Transform> m_moved;
    std::vector<engine::Ref<engine::Image>> m_childImages;
    bool m_autoDestroy = false;
    std::optional<ObjectHandle> m_objectHandle;
    /// Create has run and the text has not ended itself since.
    bool m_playing = false;
    std::vector<engine::Image*> m_scratchImages;
};

} // namespace helpers
