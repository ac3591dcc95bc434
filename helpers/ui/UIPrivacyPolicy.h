// UIPrivacyPolicy: the consent window. It asks for two consents (analytics and advertising) on a
// walk of pages (welcome, how the data is used, the two toggles, a warning when a consent is left
// out), with link buttons to the privacy documents, and stores the choices and the fact that the
// player has seen it through IPrivacyPolicySaveData. The single-page variant has no pages, toggles
// or links: every way out counts as full consent. Shown through UIManager::ShowPrivacyPolicy, which
// calls Enable right after activating it; it closes through the UI manager.
#pragma once

#include "engine/core/Asset.h"
#include "helpers/ui/PrivacyPolicyLink.h"
#include "helpers/ui/PrivacyPolicyState.h"
#include "helpers/ui/UIWindow.h"

#include <array>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Toggle;
} // namespace engine

namespace helpers {

class IPrivacyPolicySaveData;
class UIHyperLinkButton;

class UIPrivacyPolicy final : public UIWindow {
    ENGINE_COMPONENT(UIPrivacyPolicy, UIWindow)
public:
    static void Reflect(engine::TypeBuilder<UIPrivacyPolicy>& t);

    /// Template of the link buttons (its root carries a UIHyperLinkButton).
    engine::AssetRef<engine::Prefab> m_linkButtonPrefab;
    /// One link button is created per entry, in order.
    std::vector<PrivacyPolicyLink> m_privacyPolicyLinks;
    /// No pages, toggles or links; every way out stores both consents.
    bool m_singleState = false;
    /// The page objects, indexed by PrivacyPolicyState.
    std::vector<engine::Ref<engine::GameObject>> m_stateObjs;
    engine::Ref<engine::Toggle> m_toggleAcceptAnalytics;
    engine::Ref<engine::Toggle> m_toggleAcceptAdvertising;
    std::vector<engine::Ref<engine::Button>> m_buttonsAccept;
    std::vector<engine::Ref<engine::Button>> m_buttonsAcceptAll;
    std::vector<engine::Ref<engine::Button>> m_buttonsClose;
    std::vector<engine::Ref<engine::Button>> m_buttonsHowWeUseYourData;
    std::vector<engine::Ref<engine::Button>> m_buttonsManageDataSettings;
    /// Parent of the created link buttons, which are spread across its width in order.
    engine::Ref<engine::RectTransform> m_linksParent;

    PrivacyPolicyState State() const { return m_state; }
    /// The link buttons created on creation, in the order of m_privacyPolicyLinks.
    const std::vector<engine::Ref<UIHyperLinkButton>>& LinkButtons() const { return m_linkButtons; }

    /// Prepares the shown window: the toggles from the stored consents (silently); closes it at once
    /// when neither forced nor needed (both consents given and the window seen before), else shows
    /// the page of state. saveData must outlive the window.
    void Enable(IPrivacyPolicySaveData* saveData, bool forceShow, PrivacyPolicyState state);
    /// The window's closing, then the seen flag is stored and saved.
    void StartClose(FinalAction finalAction) override;

    void Awake() override;
    void OnDestroy() override;

private:
    using ToggleHandler = void (UIPrivacyPolicy::*)(bool);
    /// The analytics and the advertising toggle with their handlers.
    std::array<std::pair<engine::Toggle*, ToggleHandler>, 2> Toggles() const;
    void ChangeState(PrivacyPolicyState newState);
    void OnToggleAnalyticsChanged(bool on);
    void OnToggleAdvertisingChanged(bool on);
    void OnClickedHowWeUseYourData();
    void OnClickedManageDataSettings();
    /// Stores the consents (both in the single-page variant, else the toggles) and saves.
    void SetConsents();
    /// True in the single-page variant; otherwise whether both toggles are on.
    bool HasAllConsents() const;
    void OnClickedAccept();
    void OnClickedAcceptAll();
    void OnClickedClose();
    /// Closes through the UI manager, so the elements below and the popup count follow.
    void Close();
    void CreateLinkButtons();
    void SetPageActive(PrivacyPolicyState state, bool active);

    PrivacyPolicyState m_state = PrivacyPolicyState::Invalid;
    IPrivacyPolicySaveData* m_saveData = nullptr;
    std::vector<engine::Ref<UIHyperLinkButton>> m_linkButtons;
    bool m_subscribedToToggles = false;
};

} // namespace helpers
