// UILoadingBar: BootUp's fill amount onto a filled image.
#include "game/ui/UILoadingBar.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Image.h"
#include "game/boot/BootUp.h"

namespace game {

void UILoadingBar::Reflect(engine::TypeBuilder<UILoadingBar>& t) {
    t.Field("m_bootUp", &UILoadingBar::m_bootUp).Field("m_fillImage", &UILoadingBar::m_fillImage);
}

void UILoadingBar::Awake() {
    // A reference that is already set wins. The search runs once, so when it finds nothing the bar
    // stays as it is.
    if (!m_bootUp) {
        m_bootUp = GetGameObject().GetComponentInParent<BootUp>(true);
    }
}

void UILoadingBar::Update() {
    const BootUp* boot = m_bootUp.Get();
    engine::Image* image = m_fillImage.Get();
    // With either reference null, the image keeps the fill amount it had.
    if (boot && image) {
        image->SetFillAmount(boot->LoadingBarFill());
    }
}

} // namespace game
