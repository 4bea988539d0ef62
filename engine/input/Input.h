#pragma once
// Input: the state of the pointer, the touches and the keyboard as the game reads it during one
// frame. Events arrive through Apply (from the window or a scripted source) between frames;
// BeginFrame, called once at the start of each frame before the new events are applied, ages
// the state: touches that ended disappear, began or moved touches become stationary, and the
// "this frame" flags clear. The mouse's left button is touch 0, so touch code works with the
// mouse. Positions are pixels with the origin at the bottom-left of the screen.
//
// A touch that begins and ends inside one frame is reported with phase Ended for that frame,
// and both its pressed-this-frame and released-this-frame flags are set; the ordered list of
// the frame's events (Events) keeps the down before the up for code that needs the order.

#include <array>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;  // movement since the previous frame, pixels
};

// The two virtual axes the demo controller and developer aids read.
enum class InputAxis : uint8_t { Horizontal, Vertical };

class Input {
public:
    // Ages the state for a new frame; call once per frame before applying its events.
    void BeginFrame();
    // Applies one event to the state; the window and scripted sources both call this.
    void Apply(const InputEvent& event);

    // Touches live this frame, in the order they began (includes ones ending this frame).
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // The touch with that finger id, or null when the finger is not down this frame.
    const Touch* FindTouch(int fingerId) const;

    // Mouse button or the primary pointer: held now, went down this frame, went up this frame.
    bool GetPointerHeld(PointerButton button = PointerButton::Left) const;
    bool GetPointerDown(PointerButton button = PointerButton::Left) const;
    bool GetPointerUp(PointerButton button = PointerButton::Left) const;
    // Last known mouse position, hovering or held (pixels, origin bottom-left).
    Vector2 PointerPosition() const { return pointerPosition_; }

    // Key held now / went down this frame / went up this frame.
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    // True while any key is held.
    bool AnyKey() const;

    // Raw axis value in -1..1 from WASD and the arrow keys (no smoothing): Horizontal is
    // right minus left, Vertical is up minus down.
    float GetAxis(InputAxis axis) const;
    // The same by name ("Horizontal" or "Vertical"); 0 for an unknown name.
    float GetAxis(std::string_view name) const;

    // Every event applied since the last BeginFrame, in order.
    const std::vector<InputEvent>& Events() const { return events_; }

    // Cancels every touch and releases every held button and key (they report released this
    // frame), as when the window loses focus.
    void Reset();

private:
    Touch* FindTouchMutable(int fingerId);

    static constexpr int kButtons = 3;
    static constexpr int kKeys = static_cast<int>(Key::Count);

    std::vector<Touch> touches_;
    std::array<bool, kButtons> buttonHeld_{};
    std::array<bool, kButtons> buttonDown_{};
    std::array<bool, kButtons> buttonUp_{};
    std::array<bool, kKeys> keyHeld_{};
    std::array<bool, kKeys> keyDown_{};
    std::array<bool, kKeys> keyUp_{};
    Vector2 pointerPosition_;
    std::vector<InputEvent> events_;
};

}  // namespace engine
