// UIMessageBox: answer buttons by mask, answer clicks to the callback and the event bus.
#include "helpers/ui/UIMessageBox.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "helpers/EventManager.h"
#include "helpers/ui/MessageBoxEvent.h"

#include <bit>

namespace helpers {

// Ties the answer buttons of a message box to a bit mask and reports clicks on them. A button's
// index in m_buttons is also its bit position, so masks and single MessageBoxResponse values
// select buttons by the same numbering. The click methods registered here by name all lead to
// Clicked, which runs the caller's callback first and then queues the event. Nothing here closes
// the box, so a further click reports again.
void UIMessageBox::Reflect(engine::TypeBuilder<UIMessageBox>& t) {
    t.Field("m_textTitle", &UIMessageBox::m_textTitle)
        .Field("m_textMessage", &UIMessageBox::m_textMessage)
        .Field("m_buttons", &UIMessageBox::m_buttons)
        .Method("OnClickedOK", &UIMessageBox::OnClickedOK)
        .Method("OnClickedCancel", &UIMessageBox::OnClickedCancel)
        .Method("OnClickedYes", &UIMessageBox::OnClickedYes)
        .Method("OnClickedNo", &UIMessageBox::OnClickedNo);
}

void UIMessageBox::Awake() {
    UIWindow::Awake();
    SetSoundsEnabled(false);
}

std::string UIMessageBox::Title() const {
    return m_textTitle ? m_textTitle->GetText() : std::string();
}
void UIMessageBox::SetTitle(const std::string& title) {
    if (engine::Text* t = m_textTitle.Get()) {
        t->SetText(title);
    }
}
std::string UIMessageBox::Message() const {
    return m_textMessage ? m_textMessage->GetText() : std::string();
}
void UIMessageBox::SetMessage(const std::string& message) {
    if (engine::Text* t = m_textMessage.Get()) {
        t->SetText(message);
    }
}

void UIMessageBox::SetButtonTypeMask(int mask) {
    m_buttonTypeMask = mask;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (engine::Button* b = m_buttons[i].Get()) {
            // Testing i < 32 first keeps the shift defined for a 32-bit value; buttons beyond that
            // are hidden. Mask 5 has bits 0 and 2 set and so shows OK and Yes.
            b->GetGameObject().SetActive(i < 32 && (uint32_t(mask) >> i & 1u) != 0);
        }
    }
}

void UIMessageBox::SetButtonText(MessageBoxResponse response, const std::string& text) {
    const auto bits = uint32_t(response);
    // Zero or several bits name no single button, so the call does nothing. A value of 4 has its
    // one bit at position 2 and selects m_buttons[2].
    if (!std::has_single_bit(bits)) {
        return;
    }
    const size_t index = size_t(std::countr_zero(bits));
    engine::Button* button = index < m_buttons.size() ? m_buttons[index].Get() : nullptr;
    if (!button) {
        return;
    }
    if (auto* label = button->GetGameObject().GetComponentInChildren<engine::Text>(true)) {
        label->SetText(text);
    }
}

void UIMessageBox::SetInteractable(bool interactable) {
    m_interactable = interactable;
    for (size_t i = 0; i < m_buttons.size() && i < 4; ++i) {
        if (engine::Button* b = m_buttons[i].Get()) {
            b->SetInteractable(interactable);
        }
    }
}

void UIMessageBox::Clicked(MessageBoxResponse response) {
    if (m_onClickedCallback) {
        // A copy: the callback may close the box or replace the callback.
        const OnMessageBoxCallback callback = m_onClickedCallback;
        callback(response, this, m_userData);
    }
    // Queued with or without a callback. The callback may have closed the box by now, so this step
    // reads only the parameter.
    EventManager::QueueEvent(std::make_unique<UIMessageBoxClickedEvent>(response));
}

} // namespace helpers
