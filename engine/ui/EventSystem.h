// EventSystem: turns the primary pointer (mouse button 0 or the first finger) into UI events. Each
// frame it finds the topmost raycast target under the pointer (canvases by sorting order, then
// later-drawn children first; masks clip hits) and sends, to the nearest object on the target's
// parent chain that handles each event: enter and exit as the pointer moves between targets, down
// on press, begin-drag once the pointer has moved m_dragThreshold pixels with a drag handler under
// the press, drag while dragging, up on release to the pressed object, click when the release is
// over the object that took the press, and end-drag. One per scene; it runs in its Update.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;

class EventSystem final : public Behaviour {
    ENGINE_COMPONENT(EventSystem, Behaviour)
public:
    static void Reflect(TypeBuilder<EventSystem>& t) {
        t.Field("m_dragThreshold", &EventSystem::m_dragThreshold);
    }

    /// Pixels the pointer must move, while pressed, before a drag begins.
    float m_dragThreshold = 10.f;

    /// The event system of the running scene (the last enabled), or null.
    static EventSystem* Current();

    /// The topmost raycast target at a screen position, or null. Graphics must be active and
    /// enabled, flagged as raycast targets, and inside every enclosing mask.
    static Graphic* RaycastTopmost(const Vector2& screenPosition);
    /// Every raycast target at the position, topmost first.
    static void RaycastAll(const Vector2& screenPosition, std::vector<Graphic*>& out);

    /// Whether the primary pointer is over a raycast target.
    bool IsPointerOverGameObject() const { return m_data.pointerEnter != nullptr; }
    const PointerEventData& PointerData() const { return m_data; }

    /// One frame of pointer processing from engine::Input (Update calls it).
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Process(); }

private:
    void Press(const Vector2& position);
    void Release(const Vector2& position);
    void Move(const Vector2& position);
    void UpdateHover(GameObject* target);

    PointerEventData m_data;
    Ref<GameObject> m_press, m_drag, m_enter;
    std::vector<Ref<GameObject>> m_hovered;
    /// Scratch of UpdateHover, kept so that a change of hover allocates nothing once warmed up.
    std::vector<GameObject*> m_newChain, m_oldChain;
    bool m_pressed = false;
    Vector2 m_lastPosition{0.f};
};

} // namespace engine
