// UIPrivacyPolicy: the page walk, the consent toggles and buttons, the link buttons and what each
// way out stores.
#include "helpers/ui/UIPrivacyPolicy.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/audio/BaseSoundNames.h"
#include "helpers/ui/IPrivacyPolicySaveData.h"
#include "helpers/ui/UIHyperLinkButton.h"
#include "helpers/ui/UIManager.h"

namespace helpers {

// Runs the consent window from creation to closing. Awake wires the controls and shows the welcome
// page; Enable then loads the stored consents and either closes at once or picks the page. The
// toggles hold the player's choice while the window is open, and SetConsents copies it to the save
// data. Clicks either change the page or store the consents and leave through the UI manager, and
// StartClose records that the window was seen. Enable has to run before a click can store
// anything, because m_saveData is null until then.
void PrivacyPolicyLink::Reflect(engine::TypeBuilder<PrivacyPolicyLink>& t) {
    t.Field("text", &PrivacyPolicyLink::text).Field("url", &PrivacyPolicyLink::url);
}

void UIPrivacyPolicy::Reflect(engine::TypeBuilder<UIPrivacyPolicy>& t) {
    t.Field("m_linkButtonPrefab", &UIPrivacyPolicy::m_linkButtonPrefab)
        .Field("m_privacyPolicyLinks", &UIPrivacyPolicy::m_privacyPolicyLinks)
        .Field("m_singleState", &UIPrivacyPolicy::m_singleState)
        .Field("m_stateObjs", &UIPrivacyPolicy::m_stateObjs)
        .Field("m_toggleAcceptAnalytics", &UIPrivacyPolicy::m_toggleAcceptAnalytics)
        .Field("m_toggleAcceptAdvertising", &UIPrivacyPolicy::m_toggleAcceptAdvertising)
        .Field("m_buttonsAccept", &UIPrivacyPolicy::m_buttonsAccept)
        .Field("m_buttonsAcceptAll", &UIPrivacyPolicy::m_buttonsAcceptAll)
        .Field("m_buttonsClose", &UIPrivacyPolicy::m_buttonsClose)
        .Field("m_buttonsHowWeUseYourData", &UIPrivacyPolicy::m_buttonsHowWeUseYourData)
        .Field("m_buttonsManageDataSettings", &UIPrivacyPolicy::m_buttonsManageDataSettings)
        .Field("m_linksParent", &UIPrivacyPolicy::m_linksParent);
}

namespace {

/// Calls handler on every click of every button in the list. The buttons belong to the window and
/// go with it, so the listeners never outlive it.
template <class Handler>
void BindAll(const std::vector<engine::Ref<engine::Button>>& buttons, Handler handler) {
    for (const auto& ref : buttons) {
        if (engine::Button* button = ref.Get()) {
            button->OnClick().AddListener(handler);
        }
    }
}

void PlayToggleSound() {
    BaseAudioManager2D::Play(BaseSoundNames::toggle);
}

} // namespace

// Awake and OnDestroy share this table, so subscribing and unsubscribing pair the same handler
// with the same toggle. A toggle is null when its reference is empty, so callers test it.
std::array<std::pair<engine::Toggle*, UIPrivacyPolicy::ToggleHandler>, 2> UIPrivacyPolicy::Toggles() const {
    return {{{m_toggleAcceptAnalytics.Get(), &UIPrivacyPolicy::OnToggleAnalyticsChanged},
             {m_toggleAcceptAdvertising.Get(), &UIPrivacyPolicy::OnToggleAdvertisingChanged}}};
}

void UIPrivacyPolicy::Awake() {
    UIWindow::Awake();
    if (!m_singleState) {
        // Switched on before the window listens, so this makes no sound.
        for (const auto& [toggle, handler] : Toggles()) {
            if (toggle) {
                toggle->SetIsOn(true);
                toggle->valueChanged.Subscribe(this, handler);
            }
        }
        // Stays false in the single-page variant, so OnDestroy leaves the toggles alone there.
        m_subscribedToToggles = true;
        BindAll(m_buttonsAccept, [this] { OnClickedAccept(); });
        BindAll(m_buttonsHowWeUseYourData, [this] { OnClickedHowWeUseYourData(); });
        BindAll(m_buttonsManageDataSettings, [this] { OnClickedManageDataSettings(); });
        CreateLinkButtons();
    }
    // These two lists are bound in both variants, since the single-page one also needs its ways
    // out.
    BindAll(m_buttonsAcceptAll, [this] { OnClickedAcceptAll(); });
    BindAll(m_buttonsClose, [this] { OnClickedClose(); });
    m_state = PrivacyPolicyState::Invalid;
    // ChangeState switches off only the page it leaves, so a page left active in the template
    // would otherwise show beside the welcome page. In the single-page variant none is switched on
    // again.
    for (const auto& page : m_stateObjs) {
        if (engine::GameObject* object = page.Get()) {
            object->SetActive(false);
        }
    }
    ChangeState(PrivacyPolicyState::Welcome);
}

void UIPrivacyPolicy::OnDestroy() {
    // The toggles may outlive the window when they sit outside it.
    if (m_subscribedToToggles) {
        for (const auto& [toggle, handler] : Toggles()) {
            if (toggle) {
                toggle->valueChanged.Unsubscribe(this, handler);
            }
        }
        m_subscribedToToggles = false;
    }
}

void UIPrivacyPolicy::CreateLinkButtons() {
    const engine::Prefab* prefab = m_linkButtonPrefab.get();
    engine::RectTransform* parent = m_linksParent.Get();
    // Having no links is valid and needs neither template nor parent, so this test comes before
    // the error below.
    if (m_privacyPolicyLinks.empty()) {
        return;
    }
    if (!prefab || !prefab->Root() || !parent) {
        engine::Debug::LogError("UIPrivacyPolicy: links need a link button template and a parent for them");
        return;
    }
    const size_t count = m_privacyPolicyLinks.size();
    for (size_t k = 0; k < count; ++k) {
        const PrivacyPolicyLink& link = m_privacyPolicyLinks[k];
        engine::GameObject* copy = engine::Instantiate(*prefab, &parent->GetTransform());
        auto* button = copy ? copy->GetComponent<UIHyperLinkButton>() : nullptr;
        if (!button) {
            // Each copy comes from the same template, so the failure would repeat for the
            // remaining links. The unusable copy is destroyed and the loop ends after one message.
            engine::Debug::LogError("UIPrivacyPolicy: the link button template has no UIHyperLinkButton");
            if (copy) {
                engine::Destroy(copy);
            }
            return;
        }
        // Side by side across the parent, each centred in its share of the width.
        if (auto* rt = copy->GetComponent<engine::RectTransform>()) {
            // With four links the anchors fall at 0.125, 0.375, 0.625 and 0.875 of the width. Only
            // x is replaced; the template's vertical anchors stay.
            const float x = (float(k) + 0.5f) / float(count);
            rt->SetAnchorMin({x, rt->AnchorMin().y});
            rt->SetAnchorMax({x, rt->AnchorMax().y});
        }
        button->m_URL = link.url;
        if (auto* label = copy->GetComponentInChildren<engine::Text>(true)) {
            label->SetText(link.text.empty() ? link.url : link.text);
        }
        m_linkButtons.emplace_back(button);
    }
}

void UIPrivacyPolicy::SetPageActive(PrivacyPolicyState state, bool active) {
    const int index = static_cast<int>(state);
    // A state without an entry in m_stateObjs changes nothing, so the list may be shorter than the
    // set of states.
    if (index < 0 || static_cast<size_t>(index) >= m_stateObjs.size()) {
        return;
    }
    if (engine::GameObject* page = m_stateObjs[static_cast<size_t>(index)].Get()) {
        page->SetActive(active);
    }
}

void UIPrivacyPolicy::ChangeState(PrivacyPolicyState newState) {
    if (newState == m_state) {
        return;
    }
    const PrivacyPolicyState oldState = m_state;
    m_state = newState;
    // The single-page variant still records the state, so State() follows it, but no page object
    // is touched.
    if (m_singleState) {
        return;
    }
    SetPageActive(oldState, false);
    SetPageActive(newState, true);
}

void UIPrivacyPolicy::Enable(IPrivacyPolicySaveData* saveData, bool forceShow, PrivacyPolicyState state) {
    m_saveData = saveData;
    if (!saveData) {
        engine::Debug::LogError("UIPrivacyPolicy: no save data to read and store the consents in");
    }
    // Replaces the "on" that Awake gave both toggles. Without save data they keep their current
    // values.
    if (!m_singleState && saveData) {
        if (engine::Toggle* advertising = m_toggleAcceptAdvertising.Get()) {
            advertising->SetIsOnWithoutNotify(saveData->HasUserConsentAdvertising());
        }
        if (engine::Toggle* analytics = m_toggleAcceptAnalytics.Get()) {
            analytics->SetIsOnWithoutNotify(saveData->HasUserConsentAnalytics());
        }
    }
    // Must come after the toggles are loaded, because HasAllConsents reads them and not the save
    // data. With analytics stored as given and advertising as refused, the window stays open even
    // if seen before. In the single-page variant only the seen flag decides.
    if (!forceShow && HasAllConsents() && saveData && saveData->HasSeenPrivacyPolicy()) {
        Close();
        return;
    }
    // The manager reuses a live copy, so the window may still be on the page of an earlier
    // showing; this leaves that page for the requested one.
    ChangeState(state);
}

bool UIPrivacyPolicy::HasAllConsents() const {
    if (m_singleState) {
        return true;
    }
    const engine::Toggle* analytics = m_toggleAcceptAnalytics.Get();
    const engine::Toggle* advertising = m_toggleAcceptAdvertising.Get();
    // A missing toggle counts as a refusal, as it does in SetConsents, so OnClickedAccept then
    // leads to the warning page.
    return analytics && advertising && analytics->IsOn() && advertising->IsOn();
}

void UIPrivacyPolicy::SetConsents() {
    IPrivacyPolicySaveData* saveData = m_saveData;
    if (!saveData) {
        return;
    }
    if (m_singleState) {
        saveData->SetHasUserConsentAdvertising(true);
        saveData->SetHasUserConsentAnalytics(true);
    } else {
        const engine::Toggle* advertising = m_toggleAcceptAdvertising.Get();
        const engine::Toggle* analytics = m_toggleAcceptAnalytics.Get();
        saveData->SetHasUserConsentAdvertising(advertising && advertising->IsOn());
        saveData->SetHasUserConsentAnalytics(analytics && analytics->IsOn());
    }
    // One save after both values are set, so the two choices are written together.
    saveData->Save();
}

// The new value is ignored because SetConsents reads the toggles when the player leaves or
// accepts; a change by itself stores nothing.
void UIPrivacyPolicy::OnToggleAnalyticsChanged(bool) {
    PlayToggleSound();
}

void UIPrivacyPolicy::OnToggleAdvertisingChanged(bool) {
    PlayToggleSound();
}

void UIPrivacyPolicy::OnClickedHowWeUseYourData() {
    ChangeState(PrivacyPolicyState::HowWeUseYourData);
}

void UIPrivacyPolicy::OnClickedManageDataSettings() {
    ChangeState(PrivacyPolicyState::DataSettingsManager);
}

void UIPrivacyPolicy::OnClickedAccept() {
    // Stored before the check, so a partial choice is already saved when the warning appears. With
    // analytics on and advertising off, true and false are saved and the window stays open on the
    // warning page.
    SetConsents();
    if (HasAllConsents()) {
        Close();
    } else {
        ChangeState(PrivacyPolicyState::DataSettingsWarning);
    }
}

void UIPrivacyPolicy::OnClickedAcceptAll() {
    if (!m_singleState) {
        // Through the notifying setter: each toggle that changes plays its sound.
        for (const auto& entry : Toggles()) {
            if (entry.first) {
                entry.first->SetIsOn(true);
            }
        }
    }
    // Has to follow the loop above, since SetConsents takes its values from the toggles.
    SetConsents();
    Close();
}

// Stores the toggles as they stand and leaves without the warning page, unlike OnClickedAccept: a
// toggle that is off is saved as a refusal.
void UIPrivacyPolicy::OnClickedClose() {
    SetConsents();
    Close();
}

void UIPrivacyPolicy::Close() {
    if (UIManager* manager = UIManager::InstanceBase()) {
        // Deactivating, not removing, leaves the window disabled at the end of its closing instead
        // of destroyed. Without a manager nothing happens and the window stays open.
        manager->DeactivateUIElement(this);
    }
}

// The seen flag is set here and not in the click handlers, so it does not depend on which button
// was used or on what was consented to. The consents themselves are not written here.
void UIPrivacyPolicy::StartClose(FinalAction finalAction) {
    UIWindow::StartClose(finalAction);
    if (IPrivacyPolicySaveData* saveData = m_saveData) {
        saveData->SetHasSeenPrivacyPolicy(true);
        saveData->Save();
    }
}

} // namespace helpers
