// UIMultipleImageButtonSettings: how a UIMultipleImageButton beside it finds and tints its images and
// labels.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TypeBuilder.h"

namespace helpers {

class UIMultipleImageButtonSettings : public engine::Behaviour {
    ENGINE_COMPONENT(UIMultipleImageButtonSettings, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIMultipleImageButtonSettings>& t) {
        t.Field("m_ignoreButtonSelfImage", &UIMultipleImageButtonSettings::m_ignoreButtonSelfImage)
            .Field("m_findChildren", &UIMultipleImageButtonSettings::m_findChildren)
            .Field("m_fadeTexts", &UIMultipleImageButtonSettings::m_fadeTexts);
    }

    /// Leave the button's own image out of the tint.
    bool m_ignoreButtonSelfImage = true;
    /// Collect images and labels below the button; false: below the button's parent.
    bool m_findChildren = true;
    bool m_fadeTexts = true;
};

} // namespace helpers
