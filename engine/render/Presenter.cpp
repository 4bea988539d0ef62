/*
 * Ties the world, the canvases and the added layers to one render target, which is either the
 * window's renderer or the offscreen one. The Create functions set exactly one of the two, and the
 * other methods pick the target by testing window_. PumpEvents passes window events on to
 * Application, Screen and Input; Draw fills the shared draw list, renders it and presents it if
 * there is a window. The fonts and sprites are also published through UiResources for as long as
 * the presenter lives.
 */
#include "engine/render/Presenter.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/present/Renderer.h"
#include "engine/present/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldDrawer.h"
#include "engine/ui/CanvasDraw.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiResources.h"

namespace engine {

Presenter::Presenter() {
    UiResources::SetFonts(&fonts_);
    UiResources::SetSprites(&sprites_);
}

// Clears the shared pointers before the members they lead to are destroyed; this also runs when a
// Create function fails. The window and offscreen renderer are declared after the libraries they
// borrow, so they are destroyed first.
Presenter::~Presenter() {
    UiResources::SetFonts(nullptr);
    UiResources::SetSprites(nullptr);
}

std::unique_ptr<Presenter> Presenter::CreateWindowed(std::string& reason) {
    std::unique_ptr<Presenter> p(new Presenter());
    p->window_ = Window::Create(DefaultWindowDef(), p->sprites_, p->fonts_, reason);
    if (!p->window_) return nullptr;
    Screen::SetSize(p->Width(), p->Height());
    return p;
}

std::unique_ptr<Presenter> Presenter::CreateOffscreen(int width, int height, std::string& reason) {
    std::unique_ptr<Presenter> p(new Presenter());
    p->offscreen_ = Renderer::CreateOffscreen(width, height, p->sprites_, p->fonts_, reason);
    if (!p->offscreen_) return nullptr;
    Screen::SetSize(width, height);
    return p;
}

int Presenter::Width() const { return window_ ? window_->GetRenderer().Width() : offscreen_->Width(); }
int Presenter::Height() const { return window_ ? window_->GetRenderer().Height() : offscreen_->Height(); }

bool Presenter::PumpEvents(Input& input) {
    // Without a window nothing sets closed_, so an offscreen presenter keeps returning true.
    if (!window_) return !closed_;
    for (const WindowEvent& e : window_->PollEvents()) {
        switch (e.type) {
            case WindowEvent::Type::Quit:
                closed_ = true;
                Application::Quit();
                break;
            case WindowEvent::Type::FocusLost:
                // Input is reset before the application hears of the lost focus, so whatever it
                // runs in response sees the input already reset.
                input.Reset();
                Application::NotifyFocus(false);
                break;
            case WindowEvent::Type::FocusGained: Application::NotifyFocus(true); break;
            case WindowEvent::Type::Minimized: Application::NotifyPause(true); break;
            case WindowEvent::Type::Restored: Application::NotifyPause(false); break;
            case WindowEvent::Type::Resized: Screen::SetSize(e.width, e.height); break;
            case WindowEvent::Type::Input: input.Apply(e.input); break;
        }
    }
    return !closed_;
}

void Presenter::Draw(const World& world) {
    Renderer& r = window_ ? window_->GetRenderer() : *offscreen_;
    // The list is a member reused each frame, so last frame's commands must go first. Later
    // commands draw over earlier ones: world, canvases, then layers.
    list_.Reset();
    DrawWorld(world, Camera::Main(), r.Width(), r.Height(), list_);
    AppendCanvasDraw(list_);
    for (auto& layer : layers_) layer(list_, r.Width(), r.Height());
    r.Draw(list_);
    if (window_) window_->Present();
}

bool Presenter::ReadPixels(Image& out) {
    Renderer& r = window_ ? window_->GetRenderer() : *offscreen_;
    return r.ReadPixels(out);
}

bool Presenter::SaveScreenshot(const std::string& path, std::string& error) {
    Renderer& r = window_ ? window_->GetRenderer() : *offscreen_;
    return r.SaveScreenshot(path, error);
}

}  // namespace engine
