// UIPrivacyPolicyBanner: its visibility rule and the button that reopens the consent window.
#include "helpers/ui/UIPrivacyPolicyBanner.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "helpers/ui/IPrivacyPolicySaveData.h"
#include "helpers/ui/PrivacyPolicyState.h"
#include "helpers/ui/UIManager.h"

namespace helpers {

// Polls the stored consents and the UI manager's progress on Start and on each Update and switches
// the banner object to match, so a consent change needs no notification. Create hands over the
// storage that this polling reads, and a click on the button, wired in Awake, asks the UI manager
// for the consent window.
void UIPrivacyPolicyBanner::Reflect(engine::TypeBuilder<UIPrivacyPolicyBanner>& t) {
    t.Field("m_bannerObjToEnable", &UIPrivacyPolicyBanner::m_bannerObjToEnable)
        .Field("m_buttonOpenPrivacyPolicy", &UIPrivacyPolicyBanner::m_buttonOpenPrivacyPolicy);
}

void UIPrivacyPolicyBanner::Awake() {
    if (engine::Button* button = m_buttonOpenPrivacyPolicy.Get()) {
        // The button is part of the banner and goes with it.
        button->OnClick().AddListener([this] { OnClicked(); });
    }
}

void UIPrivacyPolicyBanner::Create(IPrivacyPolicyIsIngame* _interface, IPrivacyPolicySaveData* saveData) {
    m_interface = _interface;
    m_saveData = saveData;
}

void UIPrivacyPolicyBanner::OnClicked() {
    if (UIManager* manager = UIManager::InstanceBase()) {
        manager->ShowPrivacyPolicy(true, PrivacyPolicyState::DataSettingsManager);
    }
}

void UIPrivacyPolicyBanner::Refresh() {
    engine::GameObject* banner = m_bannerObjToEnable.Get();
    if (!banner) {
        return;
    }
    IPrivacyPolicySaveData* saveData = m_saveData;
    // The flag limits the error to one message, since this code runs again each frame.
    if (!saveData && !m_reportedMissingCreate) {
        // Without storage there is nothing to read: the banner stays hidden.
        engine::Debug::LogError("UIPrivacyPolicyBanner: Create was not called before its first frame");
        m_reportedMissingCreate = true;
    }
    // The manager is looked up anew on each call, and while there is none the banner stays hidden.
    const UIManager* manager = UIManager::InstanceBase();
    // One absent consent is enough: with advertising granted and analytics not, the inner test is
    // false and consentMissing is true. Null storage makes it false.
    const bool consentMissing =
        saveData && !(saveData->HasUserConsentAdvertising() && saveData->HasUserConsentAnalytics());
    const bool show = consentMissing && manager && manager->IsPrivacyPolicyDone();
    if (banner->ActiveSelf() != show) {
        banner->SetActive(show);
    }
}

} // namespace helpers
