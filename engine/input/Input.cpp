/*
 * Turns a stream of pointer and key events into state that can be polled during a frame.
 * BeginFrame clears what belonged to the previous frame, then Apply folds in each new event,
 * updating held flags, one-frame down and up flags, and the touch list. Held flags and the pointer
 * position carry over between frames, and the up flags are derived from the held ones. The queries
 * only read this state, so their answers depend on BeginFrame running before the frame's events
 * are applied.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int Index(Key key) { return static_cast<int>(key); }
constexpr int Index(PointerButton button) { return static_cast<int>(button); }
}  // namespace

std::string_view KeyName(Key key) {
    // Indexed by enumerator value, so the order must match Key. The assertion catches a missing
    // name but not two swapped ones.
    static constexpr std::string_view kNames[] = {
        "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
        "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7",
        "8", "9", "Up", "Down", "Left", "Right", "Space", "Enter", "Escape", "Backspace", "Tab",
        "LeftShift", "RightShift", "LeftControl", "RightControl", "F1", "F2", "F3", "F4", "F5",
        "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    static_assert(std::size(kNames) == static_cast<size_t>(Key::Count));
    int i = Index(key);
    return i >= 0 && i < Index(Key::Count) ? kNames[i] : kNames[0];
}

InputEvent InputEvent::PointerDown(Vector2 position, int fingerId, PointerButton button) {
    InputEvent e;
    e.type = Type::PointerDown;
    e.position = position;
    e.fingerId = fingerId;
    e.button = button;
    return e;
}

InputEvent InputEvent::PointerMove(Vector2 position, int fingerId) {
    InputEvent e;
    e.type = Type::PointerMove;
    e.position = position;
    e.fingerId = fingerId;
    return e;
}

InputEvent InputEvent::PointerUp(Vector2 position, int fingerId, PointerButton button) {
    // A release carries the same data as a press, so it is built as one and then retagged.
    InputEvent e = PointerDown(position, fingerId, button);
    e.type = Type::PointerUp;
    return e;
}

InputEvent InputEvent::PointerCancel(int fingerId) {
    InputEvent e;
    e.type = Type::PointerCancel;
    e.fingerId = fingerId;
    return e;
}

InputEvent InputEvent::KeyDown(Key key) {
    InputEvent e;
    e.type = Type::KeyDown;
    e.key = key;
    return e;
}

InputEvent InputEvent::KeyUp(Key key) {
    InputEvent e = KeyDown(key);
    e.type = Type::KeyUp;
    return e;
}

void Input::BeginFrame() {
    // Finished touches must go before the loop below resets phases; once marked Stationary they
    // could no longer be told apart and would stay in the list.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    buttonDown_.fill(false);
    buttonUp_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    events_.clear();
}

Touch* Input::FindTouchMutable(int fingerId) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches_.end() ? nullptr : &*it;
}

const Touch* Input::FindTouch(int fingerId) const {
    // The shared lookup does not modify anything, so casting away const is harmless here. The
    // result points into touches_, and a later Apply or BeginFrame may invalidate it.
    return const_cast<Input*>(this)->FindTouchMutable(fingerId);
}

void Input::Apply(const InputEvent& event) {
    // Recorded before any filtering, so Events also lists events that change no state, such as a
    // key repeat.
    events_.push_back(event);
    using Type = InputEvent::Type;
    // Only the mouse's left button (finger 0) and touch fingers make touches; the right and
    // middle buttons are plain buttons.
    bool makesTouch = event.button == PointerButton::Left || event.fingerId != 0;
    bool isMouse = event.fingerId == 0;
    switch (event.type) {
    case Type::PointerDown: {
        if (isMouse) {
            pointerPosition_ = event.position;
            buttonHeld_[Index(event.button)] = true;
            buttonDown_[Index(event.button)] = true;
        }
        if (!makesTouch) break;
        if (Touch* t = FindTouchMutable(event.fingerId)) {
            // Pressed again after lifting inside the same frame: a fresh touch.
            t->phase = TouchPhase::Began;
            // The jump counts as movement: a finger at x 100 that lifts at 110 and presses again
            // at 150 in one frame reports 10 + 40 = 50.
            t->deltaPosition += event.position - t->position;
            t->position = event.position;
        } else {
            touches_.push_back({event.fingerId, TouchPhase::Began, event.position, {}});
        }
        break;
    }
    case Type::PointerMove: {
        if (isMouse) pointerPosition_ = event.position;
        Touch* t = FindTouchMutable(event.fingerId);
        // A hovering mouse has no touch and stops here with only the pointer position updated. A
        // finished touch keeps its final position.
        if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
        t->deltaPosition += event.position - t->position;
        t->position = event.position;
        // A touch keeps Began for the frame it starts in, even if it also moved.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        break;
    }
    case Type::PointerUp: {
        if (isMouse) {
            pointerPosition_ = event.position;
            // Only a held button reports a release, so an up arriving after Reset has already
            // released it is not counted again. The down flag is left set for clicks shorter than
            // a frame.
            if (buttonHeld_[Index(event.button)]) buttonUp_[Index(event.button)] = true;
            buttonHeld_[Index(event.button)] = false;
        }
        if (!makesTouch) break;
        if (Touch* t = FindTouchMutable(event.fingerId)) {
            t->deltaPosition += event.position - t->position;
            t->position = event.position;
            t->phase = TouchPhase::Ended;
        }
        break;
    }
    case Type::PointerCancel: {
        if (isMouse) {
            // Slot 0 is the left button, the one tied to finger 0's touch. The event's position is
            // not used, as PointerCancel never fills it in.
            if (buttonHeld_[0]) buttonUp_[0] = true;
            buttonHeld_[0] = false;
        }
        if (Touch* t = FindTouchMutable(event.fingerId)) t->phase = TouchPhase::Canceled;
        break;
    }
    case Type::KeyDown: {
        int k = Index(event.key);
        // None would be slot 0 of the key arrays; skipping it keeps unmapped keys from making
        // AnyKey true.
        if (event.key == Key::None || k >= kKeys) break;
        // Key repeat from the system does not count as a new press.
        if (!keyHeld_[k]) keyDown_[k] = true;
        keyHeld_[k] = true;
        break;
    }
    case Type::KeyUp: {
        int k = Index(event.key);
        if (event.key == Key::None || k >= kKeys) break;
        if (keyHeld_[k]) keyUp_[k] = true;
        keyHeld_[k] = false;
        break;
    }
    }
}

bool Input::GetPointerHeld(PointerButton button) const { return buttonHeld_[Index(button)]; }
bool Input::GetPointerDown(PointerButton button) const { return buttonDown_[Index(button)]; }
bool Input::GetPointerUp(PointerButton button) const { return buttonUp_[Index(button)]; }

// The range check comes first because Key::Count, or a larger cast value, would index past the end
// of the array.
bool Input::GetKey(Key key) const { return Index(key) < kKeys && keyHeld_[Index(key)]; }
bool Input::GetKeyDown(Key key) const { return Index(key) < kKeys && keyDown_[Index(key)]; }
bool Input::GetKeyUp(Key key) const { return Index(key) < kKeys && keyUp_[Index(key)]; }

bool Input::AnyKey() const {
    return std::any_of(keyHeld_.begin(), keyHeld_.end(), [](bool b) { return b; });
}

float Input::GetAxis(InputAxis axis) const {
    // Each pair counts once, so D and Right together give 1, not 2, while D with Left gives 1 - 1
    // = 0.
    auto held = [&](Key a, Key b) { return GetKey(a) || GetKey(b) ? 1.0f : 0.0f; };
    if (axis == InputAxis::Horizontal) return held(Key::D, Key::Right) - held(Key::A, Key::Left);
    return held(Key::W, Key::Up) - held(Key::S, Key::Down);
}

float Input::GetAxis(std::string_view name) const {
    if (name == "Horizontal") return GetAxis(InputAxis::Horizontal);
    if (name == "Vertical") return GetAxis(InputAxis::Vertical);
    return 0.0f;
}

// Touches are marked rather than erased, so readers see them as Canceled until the next BeginFrame
// removes them. No events are added to the list, and the pointer position is kept.
void Input::Reset() {
    for (Touch& t : touches_) t.phase = TouchPhase::Canceled;
    for (int b = 0; b < kButtons; ++b) {
        // Releases are worked out from the held flags, so this must run before those are cleared.
        if (buttonHeld_[b]) buttonUp_[b] = true;
    }
    buttonHeld_.fill(false);
    for (int k = 0; k < kKeys; ++k) {
        if (keyHeld_[k]) keyUp_[k] = true;
    }
    keyHeld_.fill(false);
}

}  // namespace engine
