/*
 * Opens an SDL window with its renderer and translates SDL's event queue into WindowEvents. Create
 * starts the video subsystem, opens the window and then makes the renderer; the destructor undoes
 * these in reverse. PollEvents drains the queue, turning positions to a bottom-left origin and
 * mapping keys, buttons and fingers through the helpers here. It also keeps the focus and
 * minimised flags and the finger table, which carry over from one call to the next.
 */
#include "engine/present/Window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The ranges are mapped by offset, so Key must list A to Z, Digit1 to Digit9 and F1 to F12 without
// gaps, as SDL does: SDL_SCANCODE_C is A + 2 and becomes Key::A + 2. SDL places 0 after 9, so it
// needs its own case below. Keys not listed give Key::None, which PollEvents drops.
Key KeyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    }
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    }
    switch (code) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    default: return Key::None;
    }
}

// False means the button is not one of the three handled here, and `out` is left unset, so the
// caller must test the result before using it.
bool ButtonFromSdl(Uint8 button, PointerButton& out) {
    switch (button) {
    case SDL_BUTTON_LEFT: out = PointerButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = PointerButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = PointerButton::Middle; return true;
    default: return false;
    }
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowDef& def, SpriteLibrary& sprites, FontLibrary& fonts,
                                       std::string& reason) {
    if (def.width <= 0 || def.height <= 0) {
        reason = "the window size must be positive";
        return nullptr;
    }
    // SDL counts subsystem starts, so each one that succeeds needs one SDL_QuitSubSystem. The
    // early returns below make that call themselves until a Window holds the SDL window; after
    // that its destructor does.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("no display available (") + SDL_GetError() + ")";
        return nullptr;
    }
    // With no display SDL settles on its offscreen or dummy driver, which shows nothing: run
    // headless instead, unless someone asked for that driver by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // Driver names are compared without regard to case, so SDL_VIDEODRIVER=Dummy still counts as
    // asking for "dummy" and the window is opened.
    if (invisible && !(requested && SDL_strcasecmp(requested, driver) == 0)) {
        reason = std::string("no display available (SDL found only its ") + driver + " video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_SHOWN | (def.resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* sdlWindow = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             def.width, def.height, flags);
    if (!sdlWindow) {
        reason = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    // Set before the renderer is made, since the destructor closes the window and stops video only
    // when window_ is not null.
    window->window_ = sdlWindow;
    window->renderer_ = Renderer::CreateForWindow(sdlWindow, sprites, fonts, reason);
    if (!window->renderer_) return nullptr;  // the destructor closes the window
    // SDL_GetRenderer finds the renderer attached to the window, so this has to come after
    // CreateForWindow. The result is not checked: a driver that refuses the setting does not stop
    // the window from opening.
    SDL_RenderSetVSync(SDL_GetRenderer(sdlWindow), def.vsync ? 1 : 0);
    return window;
}

Window::~Window() {
    // The renderer draws into the SDL window, so it must be gone before that window is destroyed.
    // Left to the member's own destructor, it would go only after this body had run.
    renderer_.reset();
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int Window::Width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

void Window::Present() { SDL_RenderPresent(SDL_GetRenderer(static_cast<SDL_Window*>(window_))); }

// Returns the finger's id, or -1 when it is not known and `allocate` is false. Example: SDL
// fingers 900 and 901 go down and get 1 and 2; 900 lifts and frees its slot; the next new finger
// gets 1 while 901 keeps 2. The whole table is searched for the finger first, so one already down
// does not get a second slot.
int Window::FingerSlot(int64_t sdlFinger, bool allocate) {
    // SDL finger ids are arbitrary; ours are small and stable while the finger is down. A
    // stored id of 0 marks a free slot, so SDL's finger 0 is kept as -1.
    int64_t key = sdlFinger == 0 ? -1 : sdlFinger;
    for (size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i] == key) return static_cast<int>(i) + 1;
    }
    if (!allocate) return -1;
    for (size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i] == 0) {
            fingers_[i] = key;
            return static_cast<int>(i) + 1;
        }
    }
    fingers_.push_back(key);
    return static_cast<int>(fingers_.size());
}

std::vector<WindowEvent> Window::PollEvents() {
    std::vector<WindowEvent> events;
    auto push = [&](WindowEvent::Type type) {
        WindowEvent e;
        e.type = type;
        events.push_back(e);
    };
    auto pushInput = [&](const InputEvent& input) {
        WindowEvent e;
        e.type = WindowEvent::Type::Input;
        e.input = input;
        events.push_back(e);
    };
    // Mouse positions need only the height, to turn y upwards; touches need both sizes, as SDL
    // gives them as fractions of the window.
    const float height = static_cast<float>(Height());
    const float width = static_cast<float>(Width());
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: push(WindowEvent::Type::Quit); break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                push(WindowEvent::Type::FocusGained);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                push(WindowEvent::Type::FocusLost);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                // Reported only on a change of state, so repeated SDL events do not pause the app
                // twice.
                if (!minimized_) push(WindowEvent::Type::Minimized);
                minimized_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                // Any of these three events ends the minimised state, but only the first after a
                // minimise is reported. The shown event of a newly opened window gives no
                // Restored, because minimized_ starts false.
                if (minimized_) push(WindowEvent::Type::Restored);
                minimized_ = false;
                break;
            // SDL sends this for every change of size, whether by the user or by the program; its
            // narrower RESIZED event is ignored so that one change is not reported twice.
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                WindowEvent e;
                e.type = WindowEvent::Type::Resized;
                e.width = ev.window.data1;
                e.height = ev.window.data2;
                events.push_back(e);
                break;
            }
            default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            pushInput(InputEvent::PointerMove(FromTopLeft(static_cast<float>(ev.motion.x),
                                                          static_cast<float>(ev.motion.y), height)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PointerButton button;
            if (ev.button.which == SDL_TOUCH_MOUSEID || !ButtonFromSdl(ev.button.button, button)) break;
            Vector2 p = FromTopLeft(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), height);
            pushInput(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown(p, 0, button)
                                                     : InputEvent::PointerUp(p, 0, button));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = FingerSlot(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
            // A move or lift of a finger whose press was not seen has no slot, so it is dropped
            // rather than reported without a press.
            if (id < 0) break;
            // In a 540 x 960 window, a touch at (0.5, 0.25) is 270 pixels from the left and 240
            // from the top before the flip.
            Vector2 p = FromTopLeft(ev.tfinger.x * width, ev.tfinger.y * height, height);
            if (ev.type == SDL_FINGERDOWN) {
                pushInput(InputEvent::PointerDown(p, id));
            } else if (ev.type == SDL_FINGERMOTION) {
                pushInput(InputEvent::PointerMove(p, id));
            } else {
                pushInput(InputEvent::PointerUp(p, id));
                // The slot is freed only after the lift has been recorded with its id; from here
                // the next finger down may take the same id.
                fingers_[static_cast<size_t>(id - 1)] = 0;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat of a held key is dropped, so holding a key gives a single KeyDown.
            if (ev.key.repeat) break;
            Key key = KeyFromScancode(ev.key.keysym.scancode);
            if (key == Key::None) break;
            pushInput(ev.type == SDL_KEYDOWN ? InputEvent::KeyDown(key) : InputEvent::KeyUp(key));
            break;
        }
        default: break;
        }
    }
    return events;
}

}  // namespace engine
