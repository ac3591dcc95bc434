// UIMultipleImageButton: a button that shows its states by tinting every image and label below it
// (or below its parent) towards its colour block's state colour, fading over the block's fade
// duration on unscaled time; images that carry a mask keep their colour. Its own target graphic is
// not tinted by the button.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "helpers/Timer.h"
#include "helpers/ui/widgets/UIMultipleImageButtonSettings.h"

#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace helpers {

class UIMultipleImageButton : public engine::Button {
    ENGINE_COMPONENT(UIMultipleImageButton, engine::Button)
public:
    /// The colour of the state being faded to.
    const engine::Color& EndColor() const { return m_endColor; }

    void Start() override;
    void Update() override;

protected:
    void DoStateTransition(engine::SelectionState state, bool instant) override;

private:
    Timer m_timer;
    engine::Color m_endColor = engine::Color::White();
    std::vector<engine::Ref<engine::Image>> m_images;
    std::vector<bool> m_imagesHasMask;
    std::vector<engine::Color> m_imagesOriginalColors;
    std::vector<engine::Ref<engine::Text>> m_texts;
    std::vector<engine::Color> m_textsOriginalColors;
    engine::Ref<engine::Image> m_selfImage;
    /// The settings beside the button, or null (their defaults apply).
    engine::Ref<UIMultipleImageButtonSettings> m_settings;
    bool m_ignoreButtonSelfImage = true;
    bool m_fadeTexts = true;
};

} // namespace helpers
