// UILocalizedText: sets the label on its object to the text of m_key in the localization system's
// current language whenever it is enabled. Without a live localization system, or for a key the
// tables do not have, the label keeps the text it was designed with.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

#include <string>

namespace helpers {

class UILocalizedText final : public engine::Behaviour {
    ENGINE_COMPONENT(UILocalizedText, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UILocalizedText>& t);

    /// Key in the localization tables.
    std::string m_key;

    /// Sets the label from the current language now (a language switch calls it again).
    void Refresh();

    void OnEnable() override { Refresh(); }
};

} // namespace helpers
