#pragma once
// The device-neutral events that feed the input state: pointer (mouse or touch finger) and
// keyboard. The window translates its device events into these; a scripted source produces the
// same events by frame number, so a headless run and a person at the window drive the game
// through one path. Positions are in pixels with the origin at the bottom-left of the screen.

#include <cstdint>
#include <string_view>

#include "engine/math/Vector.h"

namespace engine {

// The keys the game and its developer aids read. Anything else on the keyboard maps to None.
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Up, Down, Left, Right,
    Space, Enter, Escape, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// Name of a key as developer aids print it ("A", "Space", "F1"); "None" for unknown values.
std::string_view KeyName(Key key);

// Which mouse button a pointer event came from; touches report Left.
enum class PointerButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

struct InputEvent {
    enum class Type : uint8_t {
        PointerDown,    // a finger touches or a mouse button goes down
        PointerMove,    // the pointer moves (held or hovering)
        PointerUp,      // the finger lifts or the button goes up
        PointerCancel,  // the system took the touch away (focus loss); ends it as Canceled
        KeyDown,
        KeyUp,
    };
    Type type = Type::PointerMove;
    // Finger id of a touch; the mouse is always finger 0 (its left button is touch 0).
    int fingerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position;  // pixels, origin bottom-left
    Key key = Key::None;

    static InputEvent PointerDown(Vector2 position, int fingerId = 0,
                                  PointerButton button = PointerButton::Left);
    static InputEvent PointerMove(Vector2 position, int fingerId = 0);
    static InputEvent PointerUp(Vector2 position, int fingerId = 0,
                                PointerButton button = PointerButton::Left);
    static InputEvent PointerCancel(int fingerId);
    static InputEvent KeyDown(Key key);
    static InputEvent KeyUp(Key key);
};

// Converts a device position measured from the top-left (as windows report it) to the game's
// bottom-left origin, for a screen of the given height in pixels.
constexpr Vector2 FromTopLeft(float x, float y, float screenHeight) {
    return {x, screenHeight - y};
}

}  // namespace engine
