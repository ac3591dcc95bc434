// UIPrivacyPolicyBanner: a small element that offers to reopen the consent window while a consent
// is missing. Its object m_bannerObjToEnable shows exactly when not both consents are stored and
// the UI manager's consent step is done; its button opens the window on the toggle page. The UI
// manager never counts it as a popup (by its template's name). Create must come before its first
// frame.
#pragma once

#include "helpers/ui/UIElement.h"

namespace engine {
class Button;
}

namespace helpers {

class IPrivacyPolicyIsIngame;
class IPrivacyPolicySaveData;

class UIPrivacyPolicyBanner final : public UIElement {
    ENGINE_COMPONENT(UIPrivacyPolicyBanner, UIElement)
public:
    static void Reflect(engine::TypeBuilder<UIPrivacyPolicyBanner>& t);

    /// Shown while a consent is missing.
    engine::Ref<engine::GameObject> m_bannerObjToEnable;
    engine::Ref<engine::Button> m_buttonOpenPrivacyPolicy;
    /// Hiding the banner in play is switched off; the in-game query is stored and never asked.
    static constexpr bool m_disableIngame = false;

    /// Stores the two interfaces (saveData must outlive the banner); before the banner's first frame.
    void Create(IPrivacyPolicyIsIngame* _interface, IPrivacyPolicySaveData* saveData);

    void Awake() override;
    void Start() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void OnClicked();
    /// Shows the banner object exactly while a stored consent is missing and the consent step is done.
    void Refresh();

    IPrivacyPolicyIsIngame* m_interface = nullptr;
    IPrivacyPolicySaveData* m_saveData = nullptr;
    bool m_reportedMissingCreate = false;
};

} // namespace helpers
