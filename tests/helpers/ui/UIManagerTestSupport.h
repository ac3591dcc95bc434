// Element templates made in code and a UI fixture with an initialised UIManager on the canvas.
#pragma once

#include "../../engine/ui/UITestSupport.h"

#include "engine/core/Asset.h"
#include "engine/core/Lifetime.h"
#include "helpers/BaseEvent.h"
#include "helpers/EventManager.h"
#include "helpers/IEventListener.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/UIWindow.h"
#include "helpers/ui/UIWindowAnimator.h"
#include "helpers/ui/UIWindowStateEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

/// A window with nothing of its own; counts its enablings.
class TestWindow final : public helpers::UIWindow {
    ENGINE_COMPONENT(TestWindow, helpers::UIWindow)
public:
    void OnEnable() override {
        helpers::UIWindow::OnEnable();
        ++enables;
    }
    using helpers::UIWindow::SpawnUIElements;
    int enables = 0;
};

/// Records the window events delivered on the bus.
class WindowEventLog final : public helpers::IEventListener {
public:
    WindowEventLog() { helpers::EventManager::AddListener(*this, helpers::UIWindowStateEvent::ID); }
    void OnEvent(helpers::BaseEvent& e) override {
        auto& w = static_cast<helpers::UIWindowStateEvent&>(e);
        entries.push_back((w.isOpening ? "open:" : "close:") + w.windowName);
    }
    std::vector<std::string> entries;
};

/// An open animation of one 0.2 s step and a close animation of one 0.3 s step that shrinks.
inline std::shared_ptr<helpers::UIWindowAnimationData> OpenCloseData() {
    auto data = std::make_shared<helpers::UIWindowAnimationData>();
    data->m_animations.resize(2);
    data->m_animations[0].m_steps[0].duration = 0.2f;
    data->m_animations[1].m_steps[0].duration = 0.3f;
    data->m_animations[1].m_steps[0].endScale = {0.f, 0.f};
    return data;
}

/// A template whose root is named name, has a rectangle of size and a component T; build may add more.
template <class T>
std::shared_ptr<engine::Prefab> MakeTemplate(const std::string& name, engine::Vector2 size = {400, 300},
                                             const std::function<void(engine::GameObject&, T&)>& build = {}) {
    auto root = engine::GameObject::CreateDetached(name);
    auto* rt = root->AddComponent<engine::RectTransform>();
    rt->m_sizeDelta = size;
    root->AddComponent<engine::Image>();
    T* element = root->AddComponent<T>();
    if (build) {
        build(*root, *element);
    }
    auto prefab = std::make_shared<engine::Prefab>();
    prefab->SetRoot(std::move(root));
    return prefab;
}

class UIManagerFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        helpers::EventManager::ResetForTests();
        m_manager = m_canvasObject->AddComponent<helpers::UIManager>();
    }
    void TearDown() override {
        helpers::EventManager::ResetForTests();
        UIFixture::TearDown();
    }
    void Init() { m_manager->Init(nullptr, nullptr, 2, 1, -1); }
    /// Names of the element parent's children, in order.
    std::vector<std::string> ChildNames() const {
        std::vector<std::string> names;
        engine::GameObject* parent = m_manager->ParentOfElements();
        for (size_t i = 0; i < parent->ChildCount(); ++i) {
            names.push_back(parent->ChildAt(i)->Name());
        }
        return names;
    }

    helpers::UIManager* m_manager = nullptr;
};

} // namespace testing_support
