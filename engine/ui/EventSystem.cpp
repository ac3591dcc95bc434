// Pointer event dispatch: raycasts over the canvases and the press/drag/click state machine.
#include "engine/ui/EventSystem.h"
#include "engine/ui/UILookup.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"

#include <algorithm>

namespace engine {

namespace {

// Turns the mouse state into hover, press, drag and click calls on UI components. Process drives
// it each frame, and only for the instance held here. A raycast gathers the graphics under the
// pointer, and the topmost one's object is where the search for handlers starts, going up through
// its parents. Press chooses the objects that hold the gesture, Move may pass it to a drag
// handler, and Release ends it and clears the state. The handlers share one m_data, while objects
// remembered between frames are kept as Ref and read again through Get.
Ref<EventSystem> s_current;

/// Collects the hits of one canvas tree in drawing order (later = on top).
void CollectHits(GameObject& object, const Vector2& p, bool clipped, std::vector<Graphic*>& hits) {
    // An inactive object takes its whole subtree out of the raycast.
    if (!object.ActiveInHierarchy()) {
        return;
    }
    // The rectangle caches its object's graphic and mask.
    RectTransform* rt = ui_detail::Find<RectTransform>(object);
    Graphic* graphic = rt ? rt->LaidOutGraphic() : ui_detail::Find<Graphic>(object);
    if (graphic && !clipped && graphic->IsActiveAndEnabled() && graphic->RaycastTarget() &&
        (rt ? *rt : graphic->GetRectTransform()).LaidOutScreenRect().Contains(p)) {
        hits.push_back(graphic);
    }
    Mask* mask = rt ? rt->LaidOutMask() : nullptr;
    if (mask && mask->IsActiveAndEnabled()) {
        // A mask clips its descendants, not its own graphic, which was tested above with the
        // incoming flag. Once set, the flag stays set for everything deeper, and being passed by
        // value it does not leak to siblings.
        clipped = clipped || !rt->LaidOutScreenRect().Contains(p);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        CollectHits(*object.ChildAt(i), p, clipped, hits);
    }
}

/// The nearest object from start upwards with an active, enabled component implementing H.
template <class H> GameObject* FindHandler(GameObject* start) {
    // The search includes start itself. A disabled handler is skipped, so the event can go to an
    // ancestor instead.
    for (GameObject* o = start; o; o = o->Parent()) {
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            if (dynamic_cast<H*>(c) && c->IsActiveAndEnabled()) {
                return o;
            }
        }
    }
    return nullptr;
}

/// Calls fn on every active, enabled handler H of the object; true if there was one.
template <class H, class F> bool Execute(GameObject* target, F&& fn) {
    if (!target) {
        return false;
    }
    bool any = false;
    // Handlers may add components; walk by index over the count at the start.
    const size_t count = target->ComponentCount();
    // Components added by a handler are not called for this event, and the second bound keeps the
    // index in range if a handler removes some.
    for (size_t i = 0; i < count && i < target->ComponentCount(); ++i) {
        Component* c = target->ComponentAt(i);
        if (auto* h = dynamic_cast<H*>(c); h && c->IsActiveAndEnabled()) {
            fn(*h);
            any = true;
        }
    }
    return any;
}

} // namespace

EventSystem* EventSystem::Current() {
    return s_current.Get();
}

void EventSystem::RaycastAll(const Vector2& screenPosition, std::vector<Graphic*>& out) {
    out.clear();
    // Reused from call to call: pointer processing runs every frame.
    static std::vector<Canvas*> canvases;
    Canvas::SortedScreenCanvases(canvases);
    for (Canvas* canvas : canvases) {
        // CollectHits reads stored screen rectangles, so the layout must be current before the
        // walk.
        canvas->UpdateLayout();
        CollectHits(canvas->GetGameObject(), screenPosition, false, out);
    }
    // Later canvases and later children are on top: topmost first is reverse drawing order.
    std::reverse(out.begin(), out.end());
}

Graphic* EventSystem::RaycastTopmost(const Vector2& screenPosition) {
    static std::vector<Graphic*> hits;
    RaycastAll(screenPosition, hits);
    return hits.empty() ? nullptr : hits.front();
}

void EventSystem::OnEnable() {
    s_current = this;
    UIRenderer::AttachToRenderer();
}

void EventSystem::OnDisable() {
    // If B was enabled after A, disabling A leaves B current. Disabling B leaves none, since A is
    // not restored.
    if (s_current.Get() == this) {
        s_current = nullptr;
    }
}

void EventSystem::Process() {
    UIRenderer::AttachToRenderer();
    // A second event system would deliver every event twice: only the current one works.
    if (s_current.Get() != this) {
        return;
    }
    const Vector3 mouse = Input::MousePosition();
    const Vector2 position{mouse.x, mouse.y};
    m_data.delta = position - m_lastPosition;
    m_data.position = position;
    // Press does its own raycast and hover update, so this branch does not repeat them.
    if (Input::GetMouseButtonDown(0)) {
        Press(position);
    } else {
        Graphic* hit = RaycastTopmost(position);
        UpdateHover(hit ? &hit->GetGameObject() : nullptr);
    }
    if (m_pressed) {
        Move(position);
    }
    // A button that is no longer held also ends the press, which covers an up edge that fell in a
    // frame when this did not run.
    if (m_pressed && (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0))) {
        Release(position);
    }
    m_lastPosition = position;
}

// Hover covers the target's whole parent chain. Moving from one child of a panel to another sends
// exit to the first and enter to the second, but nothing to the panel, because it is in both
// chains.
void EventSystem::UpdateHover(GameObject* target) {
    m_data.pointerCurrentRaycast = target;
    if (target == m_enter.Get()) {
        return;
    }
    std::vector<GameObject*>& newChain = m_newChain;
    newChain.clear();
    for (GameObject* o = target; o; o = o->Parent()) {
        newChain.push_back(o);
    }
    // Exit what the pointer left (nearest first), then enter what it reached (outermost first).
    for (const Ref<GameObject>& ref : m_hovered) {
        GameObject* o = ref.Get();
        if (o && std::find(newChain.begin(), newChain.end(), o) == newChain.end()) {
            Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(m_data); });
        }
    }
    // Filled after the exit calls, so references that those handlers emptied are left out.
    std::vector<GameObject*>& oldChain = m_oldChain;
    oldChain.clear();
    for (const Ref<GameObject>& ref : m_hovered) {
        if (GameObject* o = ref.Get()) {
            oldChain.push_back(o);
        }
    }
    // Set between the two passes: exit handlers still see the old target, enter handlers the new
    // one.
    m_data.pointerEnter = target;
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end()) {
            Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(m_data); });
        }
    }
    m_hovered.clear();
    for (GameObject* o : newChain) {
        m_hovered.emplace_back(o);
    }
    m_enter = target;
}

void EventSystem::Press(const Vector2& position) {
    Graphic* hit = RaycastTopmost(position);
    GameObject* target = hit ? &hit->GetGameObject() : nullptr;
    // Hover comes first, so a target reached in this very frame gets enter before down.
    UpdateHover(target);
    m_data.pressPosition = position;
    m_data.delta = Vector2{0.f};
    m_data.dragging = false;
    m_data.eligibleForClick = true;
    m_data.pointerCurrentRaycast = target;
    GameObject* press = FindHandler<IPointerDownHandler>(target);
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(m_data); });
    // A click handler takes the press only when nothing up the chain handles down.
    if (!press) {
        press = FindHandler<IPointerClickHandler>(target);
    }
    m_press = press;
    // Searched separately from the press, so a parent can take the drag of a child that was
    // pressed.
    m_drag = FindHandler<IDragHandler>(target);
    m_data.pointerPress = press;
    m_data.pointerDrag = m_drag.Get();
    // Set even when nothing was hit, so that Release still runs and resets the gesture.
    m_pressed = true;
}

void EventSystem::Move(const Vector2& position) {
    GameObject* drag = m_drag.Get();
    if (!drag) {
        return;
    }
    if (!m_data.dragging) {
        const Vector2 moved = position - m_data.pressPosition;
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 <
        // 100 and waits, while (6, 8) gives 100 and starts the drag.
        if (moved.x * moved.x + moved.y * moved.y < m_dragThreshold * m_dragThreshold) {
            return;
        }
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(m_data); });
        m_data.dragging = true;
        // An object that drags itself keeps its press, and can still be clicked on release.
        if (m_press.Get() != drag) {
            // Another object takes the drag: the press is over for the pressed one.
            Execute<IPointerUpHandler>(m_press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(m_data); });
            m_data.eligibleForClick = false;
            m_press = nullptr;
            m_data.pointerPress = nullptr;
        }
    }
    // The frame that begins a drag also sends its first drag event.
    Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(m_data); });
}

void EventSystem::Release(const Vector2& position) {
    Graphic* hit = RaycastTopmost(position);
    GameObject* target = hit ? &hit->GetGameObject() : nullptr;
    m_data.pointerCurrentRaycast = target;
    GameObject* press = m_press.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(m_data); });
    GameObject* clickHandler = FindHandler<IPointerClickHandler>(target);
    // The release must lead to the object that took the press. Releasing over a child without a
    // click handler still counts, because the search climbs to the parent.
    if (press && press == clickHandler && m_data.eligibleForClick) {
        ++m_data.clickCount;
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(m_data); });
    }
    if (m_data.dragging) {
        Execute<IEndDragHandler>(m_drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(m_data); });
    }
    // Cleared only after the up, click and end-drag calls, so those handlers can still read the
    // gesture's state.
    m_data.dragging = false;
    m_data.eligibleForClick = false;
    m_data.pointerPress = nullptr;
    m_data.pointerDrag = nullptr;
    m_press = nullptr;
    m_drag = nullptr;
    m_pressed = false;
    UpdateHover(target);
}

} // namespace engine
