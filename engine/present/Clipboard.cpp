/*
 * Hands text to SDL's clipboard once the video subsystem is up, and otherwise reads and writes one
 * process-wide string.
 */
#include "engine/present/Clipboard.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::string& Local() {
    static std::string text;
    return text;
}
}  // namespace

void Clipboard::SetText(const std::string& text) {
    // Stored before SDL is tried, so the text is kept even when the desktop call fails.
    Local() = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warning(std::string("The text could not be put on the clipboard: ") + SDL_GetError());
}

std::string Clipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    return Local();
}

}  // namespace engine
