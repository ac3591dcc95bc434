// IPrivacyPolicySaveData: where the privacy-consent flow reads and stores the player's two
// consents and whether the consent window has been seen. Setters change memory only; Save writes.
#pragma once

namespace helpers {

class IPrivacyPolicySaveData {
public:
    virtual ~IPrivacyPolicySaveData() = default;

    virtual bool HasUserConsentAdvertising() = 0;
    virtual bool HasUserConsentAnalytics() = 0;
    virtual void SetHasUserConsentAdvertising(bool on) = 0;
    virtual void SetHasUserConsentAnalytics(bool on) = 0;
    /// Whether the player has been through the consent window.
    virtual bool HasSeenPrivacyPolicy() = 0;
    virtual void SetHasSeenPrivacyPolicy(bool on) = 0;
    /// Writes everything to persistent storage.
    virtual void Save() = 0;
};

} // namespace helpers
