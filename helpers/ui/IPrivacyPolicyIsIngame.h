// IPrivacyPolicyIsIngame: tells the consent banner whether the game is in play. Accepted by the UI
// manager's Init and stored by the banner; nothing queries it.
#pragma once

namespace helpers {

class IPrivacyPolicyIsIngame {
public:
    virtual ~IPrivacyPolicyIsIngame() = default;
    virtual bool IsIngame() = 0;
};

} // namespace helpers
