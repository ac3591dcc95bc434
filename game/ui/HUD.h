// HUD: the heads-up display, always present: the level number, a restart button, a settings
// button, and menu objects shown between levels. The first press on its empty background (bound to
// OnNothingDown in its layout) hides the menu objects and starts the level; a finished level load shows them
// again.
#pragma once

#include "helpers/IEventListener.h"
#include "helpers/ui/UIElement.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class HUD final : public helpers::UIElement, public helpers::IEventListener {
    ENGINE_COMPONENT(HUD, helpers::UIElement)
public:
    static void Reflect(engine::TypeBuilder<HUD>& t);

    engine::Ref<engine::Text> m_textLevel;
    /// Composite format of the label; {0} is the level number.
    std::string m_levelFormat = "LEVEL {0}";
    std::vector<engine::Ref<engine::GameObject>> m_menuObjs;
    engine::Ref<engine::Button> m_buttonRestart;
    /// Opens the settings window.
    engine::Ref<engine::Button> m_buttonSettings;

    void SetMenuEnabled(bool on);
    /// The first touch: hides the menu objects and starts the level; ignored while the HUD is not
    /// interactable (a modal element is open above it) and while a popup window is open.
    void OnNothingDown();
    /// Loads the current level again.
    void OnClickedRestart();
    void OnClickedSettings();
    /// Shows the menu objects once a level load has finished.
    void OnEvent(helpers::BaseEvent& baseEvent) override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    int m_shownLevelCount = -1;
    std::string m_shownFormat;
};

} // namespace game
