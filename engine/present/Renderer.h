#pragma once
// Renderer: draws a frame's DrawList into a render target, either the window's back buffer
// (made by Window) or an offscreen image that needs no display at all (screenshots in headless
// runs and tests). Everything is turned into triangles and drawn through SDL's renderer, so the
// window and the offscreen image show the same pixels. Sprites and text lines are uploaded on
// first use and cached; text textures unused for a few seconds are freed.
// Ownership: borrows the sprite and font libraries, which must outlive it.

#include <memory>
#include <string>

#include "engine/present/DrawList.h"
#include "engine/present/FontLibrary.h"
#include "engine/present/Image.h"
#include "engine/present/SpriteLibrary.h"

namespace engine {

class Renderer {
public:
    // A renderer that draws into an offscreen image of width x height pixels; works with no
    // display. Null with the reason in `error` on failure.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, SpriteLibrary& sprites,
                                                     FontLibrary& fonts, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The target's size in pixels (follows the window when it is resized).
    int Width() const;
    int Height() const;

    // Draws the list's commands in order over what the target holds (start the list with a
    // Clear to begin from a colour). Clip pushes left open are closed at the end.
    void Draw(const DrawList& list);
    // Copies the target's pixels (top row first) into `out`.
    bool ReadPixels(Image& out);
    // ReadPixels and write a PNG; false with the reason in `error`.
    bool SaveScreenshot(const std::string& path, std::string& error);

private:
    friend class Window;
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    // For Window: a renderer for its SDL window (passed untyped to keep SDL out of this header).
    static std::unique_ptr<Renderer> CreateForWindow(void* sdlWindow, SpriteLibrary& sprites,
                                                     FontLibrary& fonts, std::string& error);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
