// Pointer events of the UI canvas and the handler interfaces components implement to receive
// them. The event system sends each event to every component of the receiving object that
// implements the handler.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vector2 position{0.f};                       ///< screen pixels, origin bottom-left
    Vector2 delta{0.f};                          ///< movement since the previous frame
    Vector2 pressPosition{0.f};                  ///< where the press began
    GameObject* pointerEnter = nullptr;          ///< the object under the pointer (topmost target)
    GameObject* pointerPress = nullptr;          ///< the object that took the press
    GameObject* pointerDrag = nullptr;           ///< the object that takes the drag
    GameObject* pointerCurrentRaycast = nullptr; ///< the topmost raycast target under the pointer
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

} // namespace engine
