#pragma once
// Window: the desktop window the game is played in, portrait like a phone (540 x 960 by
// default), resizable, with the renderer that draws into it. Each frame the app polls its
// events: quit (the close button), focus lost and gained, minimised and restored (the app
// pauses and resumes), resized, and the mouse, touch and keyboard as input events (positions
// already in pixels from the bottom-left) to pass to Input::Apply.
// When no display is available Create fails with the reason, and the app runs headless.
//
// Mouse and touch: the mouse is finger 0 (its left button is touch 0); fingers of a touch
// screen get ids from 1 while they are down. SDL's mouse events synthesised from touches are
// dropped so a finger is not seen twice.

#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/present/FontLibrary.h"
#include "engine/present/Renderer.h"
#include "engine/present/SpriteLibrary.h"

namespace engine {

struct WindowDef {
    std::string title = "Arena Heroes";
    int width = 540;   // pixels
    int height = 960;  // pixels
    bool resizable = true;
    // Wait for the display's refresh when presenting (the frame pacer paces otherwise).
    bool vsync = false;
};

// The defaults: "Arena Heroes", 540 x 960, resizable, no vsync.
inline WindowDef DefaultWindowDef() { return WindowDef{}; }

struct WindowEvent {
    enum class Type : uint8_t { Quit, FocusLost, FocusGained, Minimized, Restored, Resized, Input };
    Type type = Type::Input;
    InputEvent input;         // for Input
    int width = 0, height = 0;  // for Resized: the new size in pixels
};

class Window {
public:
    // Opens the window. Null with the reason in `reason` (for the one-line notice) when there is
    // no display or the window cannot be made. The libraries must outlive the window.
    static std::unique_ptr<Window> Create(const WindowDef& def, SpriteLibrary& sprites,
                                          FontLibrary& fonts, std::string& reason);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes every event that arrived since the last call, in order.
    std::vector<WindowEvent> PollEvents();
    // The renderer drawing into this window.
    Renderer& GetRenderer() { return *renderer_; }
    // Shows what the renderer drew this frame (read pixels for a screenshot before this).
    void Present();

    int Width() const;
    int Height() const;
    bool IsMinimized() const { return minimized_; }
    bool HasFocus() const { return focused_; }
    void SetTitle(const std::string& title);

private:
    Window() = default;
    int FingerSlot(int64_t sdlFinger, bool allocate);

    void* window_ = nullptr;  // SDL_Window, kept untyped so SDL stays out of this header
    std::unique_ptr<Renderer> renderer_;
    bool minimized_ = false;
    bool focused_ = true;
    std::vector<int64_t> fingers_;  // index = our finger id - 1; 0 marks a free slot
};

}  // namespace engine
