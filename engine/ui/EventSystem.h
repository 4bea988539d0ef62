#pragma once
// EventSystem: turns the frame's pointer and touch events into UI events. Each frame (in its
// Update) it walks the input's events in order: a move updates what the pointer hovers
// (pointer exit and enter), a down goes to the nearest down handler above the top-most
// raycast target under the pointer and moves the selection, an up goes back to the object that
// took the down, and a click follows when the pointer is released over the same click handler
// it went down on. Each finger is its own pointer; the mouse is finger 0 and keeps hovering
// after its buttons are released, while other fingers stop hovering when they lift. After the
// frame's events, pointers that still point somewhere are raycast again, so an element that
// appears under a resting pointer is entered (and one that goes is exited) without a move.
//
// Raycasts test graphics from the top of the drawing order down: canvases by sorting order
// (higher first, equal orders later in the hierarchy first), and within a canvas later siblings
// before earlier ones and children before their parents. A graphic is skipped when its
// raycastTarget is off, its canvas's raycaster is switched off, or a canvas group above it
// does not block raycasts. A group that is not interactable still blocks: the press is taken
// by its disabled controls and does not reach what is behind.
//
// Inside its Update the event system lays the interface out only when something may have
// changed since its own last pass there: a pass whose layout wrote back every value it read,
// followed by no pointer handler, leaves nothing for a second pass to do, so a pointer resting
// after the frame's events (a finger holding the joystick) takes neither a second pass nor a
// second raycast at the point it was just raycast at. Everything seen is what full passes give.
//
// One event system is current at a time (the first enabled one). It reads the Input installed
// with SetInput; the owner of that Input keeps it alive and feeds it before Update runs.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class Graphic;
class ScriptedInput;

class EventSystem : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The current event system, or null.
    static EventSystem* Current();
    // The input the event systems read (not owned); null stops pointer processing.
    static void SetInput(Input* input);
    static Input* GetInput();

    // Every raycast target under a screen point, top-most first (lays canvases out first).
    static std::vector<Graphic*> RaycastAll(Vector2 screenPoint);
    // The top-most raycast target under a screen point, or null.
    static Graphic* Raycast(Vector2 screenPoint);
    // True when the mouse pointer is over a raycast target of the interface.
    static bool IsPointerOverUI();
    // True when that finger is down and over a raycast target of the interface.
    static bool IsPointerOverUI(int fingerId);

    // Processes one pointer event now (Update does this for each of the frame's events).
    void ProcessEvent(const InputEvent& event);

    GameObject* CurrentSelected() const { return selected_.Get(); }
    // Moves the selection, sending deselect and select; null clears it.
    void SetSelected(GameObject* object);
    // The object a pointer hovers (its top-most graphic's), or null.
    GameObject* Hovered(int pointerId) const;

    // On by default: Update passes over a layout pass or a raycast that would find what the last
    // one found (see above). Off, every event and every resting pointer lays out and raycasts in
    // full; the tests compare the two.
    static void SetReuseWithinUpdate(bool on);

private:
    struct Pointer {
        int id = 0;
        bool live = false;  // the mouse once it has moved; a finger while it is down
        Vector2 position;
        std::vector<Handle<GameObject>> hovered;  // the hit object and its ancestors
        std::array<Handle<GameObject>, 3> pressed{};  // per button: the object that took the down
        std::array<Handle<GameObject>, 3> clickTarget{};
        Handle<GameObject> dragTarget;  // the left button's drag handler
        Vector2 pressPosition;
        Vector2 lastDragPosition;
        bool dragging = false;
        // The latest raycast at `position` within this Update: its hit, and the pass and the
        // handler count it was taken after (reused while both stand).
        bool rayKnown = false;
        Vector2 rayPoint;
        Handle<GameObject> rayHit;
        bool rayHitSomething = false;
        uint64_t rayPass = 0;
        uint64_t rayHandlers = 0;
    };
    Pointer& PointerFor(int id);
    // Lays the interface out (Canvas::UpdateAll) unless, within this Update, the last pass was
    // the event system's own, settled, and no handler has run since.
    void LayOut();
    // The object at the top under the pointer's position, over the layout of the latest LayOut.
    GameObject* TopUnder(Pointer& p);
    void UpdateHover(Pointer& p, GameObject* hit);
    void Release(Pointer& p, PointerButton button, GameObject* hit, bool click);

    void Drag(Pointer& p, GameObject* hit);
    void EndDrag(Pointer& p, GameObject* hit);

    std::vector<Pointer> pointers_;
    Handle<GameObject> selected_;
    bool inUpdate_ = false;
    uint64_t laidOutPass_ = 0;  // the pass count after LayOut's latest pass, 0 for none in this Update
    uint64_t laidOutHandlers_ = 0;  // the handler count then
};

// Scripted presses for headless runs and tests: at `frame`, finds the button at the object path
// ("Canvas/Panel/Play"), and queues a pointer down at its screen centre then the up `holdFrames`
// later, so the press goes through the event system like a click (and is blocked by whatever
// covers the button). A missing path or an object without a button logs an error.
void ScheduleButtonPress(ScriptedInput& script, int64_t frame, std::string path, int holdFrames = 0,
                         int fingerId = 0);

}  // namespace engine
