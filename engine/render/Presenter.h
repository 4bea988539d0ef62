#pragma once
// Presenter: puts each frame on screen. It owns the fonts, the sprites, and either the desktop
// window or an offscreen target (for screenshots without a display), draws the world from the main
// camera, then the interface layers added with AddLayer, and turns window events into the
// application's quit, focus and pause events and the runtime's input.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/present/DrawList.h"
#include "engine/present/FontLibrary.h"
#include "engine/present/Image.h"
#include "engine/present/SpriteLibrary.h"

namespace engine {

class Window;
class Renderer;
class World;
class Input;

class Presenter {
public:
    // A desktop window; null with the reason when no display is available.
    static std::unique_ptr<Presenter> CreateWindowed(std::string& reason);
    // An offscreen target of that size (headless screenshots).
    static std::unique_ptr<Presenter> CreateOffscreen(int width, int height, std::string& reason);
    ~Presenter();

    int Width() const;
    int Height() const;
    bool HasWindow() const { return window_ != nullptr; }

    // Window events of this frame: quit, focus and minimise go to Application, input to `input`.
    // Returns false once the window asked to close.
    bool PumpEvents(Input& input);
    // Draws the frame (world, then layers) and shows it.
    void Draw(const World& world);
    bool SaveScreenshot(const std::string& path, std::string& error);
    // The last drawn frame's pixels.
    bool ReadPixels(Image& out);

    // Interface layers drawn over the world, in the order added (canvases).
    using Layer = std::function<void(DrawList&, int width, int height)>;
    void AddLayer(Layer layer) { layers_.push_back(std::move(layer)); }

    FontLibrary& Fonts() { return fonts_; }
    SpriteLibrary& Sprites() { return sprites_; }

private:
    Presenter();
    FontLibrary fonts_;
    SpriteLibrary sprites_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> offscreen_;
    DrawList list_;
    std::vector<Layer> layers_;
    bool closed_ = false;
};

}  // namespace engine
