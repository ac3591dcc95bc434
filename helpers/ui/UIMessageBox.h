// UIMessageBox: the modal question window: a title, a message and up to four answer buttons (OK,
// Cancel, Yes, No) chosen by a bit mask. Opened and closed through UIManager::OpenMessageBox and
// CloseMessageBox. A click reports the answer to the caller's callback and queues a
// UIMessageBoxClickedEvent; the box stays open until the caller closes it (normally from the
// callback). Its window events carry soundsEnabled = false: the message-box sounds come from the
// manager's MessageBoxEvent instead.
#pragma once

#include "helpers/ui/MessageBoxResponse.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/UIWindow.h"

#include <any>
#include <string>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace helpers {

class UIMessageBox final : public UIWindow {
    ENGINE_COMPONENT(UIMessageBox, UIWindow)
public:
    static void Reflect(engine::TypeBuilder<UIMessageBox>& t);

    engine::Ref<engine::Text> m_textTitle;
    engine::Ref<engine::Text> m_textMessage;
    /// The answer buttons in the order OK, Cancel, Yes, No.
    std::vector<engine::Ref<engine::Button>> m_buttons;

    const OnMessageBoxCallback& OnClickedCallback() const { return m_onClickedCallback; }
    void SetOnClickedCallback(OnMessageBoxCallback callback) { m_onClickedCallback = std::move(callback); }
    const std::any& UserData() const { return m_userData; }
    void SetUserData(std::any userData) { m_userData = std::move(userData); }
    bool IsError() const { return m_isError; }
    void SetIsError(bool isError) { m_isError = isError; }
    std::string Title() const;
    void SetTitle(const std::string& title);
    std::string Message() const;
    void SetMessage(const std::string& message);
    int ResponseMask() const { return m_buttonTypeMask; }
    void SetResponseMask(int mask) { SetButtonTypeMask(mask); }

    /// The label inside the answer button of that response.
    void SetButtonText(MessageBoxResponse response, const std::string& text);

    void OnClickedOK() { Clicked(MessageBoxResponse::OK); }
    void OnClickedCancel() { Clicked(MessageBoxResponse::Cancel); }
    void OnClickedYes() { Clicked(MessageBoxResponse::Yes); }
    void OnClickedNo() { Clicked(MessageBoxResponse::No); }

    /// Interactable, then the four answer buttons only.
    void SetInteractable(bool interactable) override;

    void Awake() override;

private:
    friend class UIManager;
    /// Shows button i exactly when bit i of mask is set.
    void SetButtonTypeMask(int mask);
    void Clicked(MessageBoxResponse response);

    OnMessageBoxCallback m_onClickedCallback;
    std::any m_userData;
    bool m_isError = false;
    int32_t m_buttonTypeMask = 0;
};

} // namespace helpers
