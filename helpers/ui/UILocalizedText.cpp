// UILocalizedText: the label from the localization tables, by key.
#include "helpers/ui/UILocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "helpers/LocalizationSystem.h"

namespace helpers {

void UILocalizedText::Reflect(engine::TypeBuilder<UILocalizedText>& t) {
    t.Field("m_key", &UILocalizedText::m_key);
}

void UILocalizedText::Refresh() {
    engine::Text* label = GetGameObject().GetComponent<engine::Text>();
    if (!label || m_key.empty() || !LocalizationSystem::Instance()) {
        return;
    }
    // The system answers a missing translation with the key itself: the designed text stays then.
    std::string text = LocalizationSystem::GetString(m_key);
    if (text != m_key && text != label->GetText()) {
        label->SetText(std::move(text));
    }
}

} // namespace helpers
