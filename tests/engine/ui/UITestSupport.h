// A headless UI scene for tests: an engine with input, a screen of a chosen size, a canvas with an
// event system, and small builders for rectangles, images and buttons. Pointer helpers queue real
// input events, so presses go through Input and the event system as a player's would.
#pragma once

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace testing_support {

class UIFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Screen::SetSize(1080, 1920);
        Engine().AddSystem(std::make_unique<engine::InputSystem>());
        m_canvasObject = engine::GameObject::Create("Canvas");
        m_canvas = m_canvasObject->AddComponent<engine::Canvas>();
        m_canvasObject->AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Screen::SetSize(540, 960);
        engine::Input::Reset();
    }

    /// A rectangle under parent (the canvas when null).
    engine::RectTransform* MakeRect(const std::string& name, engine::GameObject* parent,
                                    engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                    engine::Vector2 position, engine::Vector2 size,
                                    engine::Vector2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* go =
            engine::GameObject::Create(name, &(parent ? parent : m_canvasObject)->GetTransform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->m_anchorMin = anchorMin;
        rt->m_anchorMax = anchorMax;
        rt->m_pivot = pivot;
        rt->m_sizeDelta = size;
        rt->SetAnchoredPosition(position);
        return rt;
    }
    engine::Image* MakeImage(const std::string& name, engine::GameObject* parent, engine::Vector2 position,
                             engine::Vector2 size) {
        auto* rt = MakeRect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        return rt->GetGameObject().AddComponent<engine::Image>();
    }
    engine::Button* MakeButton(const std::string& name, engine::GameObject* parent, engine::Vector2 position,
                               engine::Vector2 size, int* clicks) {
        engine::Image* image = MakeImage(name, parent, position, size);
        auto* button = image->GetGameObject().AddComponent<engine::Button>();
        if (clicks) {
            button->OnClick().AddListener([clicks] { ++*clicks; });
        }
        return button;
    }

    /// Screen pixels, origin bottom-left; each takes effect in the next frame, which it runs.
    void PointerDown(engine::Vector2 p) { Queue(engine::InputEvent::Type::MouseDown, p); }
    void PointerMove(engine::Vector2 p) { Queue(engine::InputEvent::Type::MouseMove, p); }
    void PointerUp(engine::Vector2 p) { Queue(engine::InputEvent::Type::MouseUp, p); }
    void Click(engine::Vector2 p) {
        PointerDown(p);
        PointerUp(p);
    }
    /// Centre of a rectangle on the screen.
    static engine::Vector2 CenterOf(engine::RectTransform& rt) { return rt.ScreenRect().Center(); }

    engine::GameObject* m_canvasObject = nullptr;
    engine::Canvas* m_canvas = nullptr;

private:
    void Queue(engine::InputEvent::Type type, engine::Vector2 p) {
        engine::InputEvent e;
        e.type = type;
        e.id = 0;
        e.position = p;
        if (type != engine::InputEvent::Type::MouseMove) {
            engine::InputEvent move;
            move.type = engine::InputEvent::Type::MouseMove;
            move.position = p;
            engine::Input::QueueEvent(move);
        }
        engine::Input::QueueEvent(e);
        Frames(1);
    }
};

} // namespace testing_support
