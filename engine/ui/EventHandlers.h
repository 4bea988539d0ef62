#pragma once
// The pointer events the event system sends to the interface, and the handler interfaces a
// component implements to receive them (a component may implement any number of them). The
// event system finds handlers on the object under the pointer and, for down, up and click, on
// the nearest ancestor that has one, so a label inside a button does not swallow its press.

#include "engine/core/Object.h"
#include "engine/input/InputEvent.h"
#include "engine/math/Vector.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int pointerId = 0;  // the finger id; the mouse is 0
    PointerButton button = PointerButton::Left;
    Vector2 position;               // screen pixels, origin bottom-left
    Handle<GameObject> hit;         // the object under the pointer (its top-most graphic)
    Handle<GameObject> pressed;     // the object that took the down, for up and click
    Vector2 pressPosition;          // where the press began (drags)
    Vector2 delta;                  // movement since the last drag event, pixels
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

// A click: down and up on the same handler, with the button that made it.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Selection moves to the selectable a pointer went down on.
// Drags: a press that moves further than the drag threshold begins a drag on the nearest drag
// handler up from the pressed object; the release ends it and makes no click.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

// Enter on the selected object (a keyboard press of a button).
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

}  // namespace engine
