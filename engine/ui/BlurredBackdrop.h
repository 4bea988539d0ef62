#pragma once
// The blurred translucent backdrop behind popups: a BlurredBackdropSource (on the main camera, one
// per game) says which picture is current, and a BlurredBackdrop graphic draws a dimmed, downscaled,
// blurred copy of everything drawn before it into its rect. The copy is made again only when the
// source is asked for a fresh blur, so a paused world costs nothing to keep behind a panel.

#include <cstdint>

#include "engine/ui/Graphic.h"

namespace engine {

class BlurredBackdropSource : public Component {
public:
    uint32_t sourceId = 1;

    // Takes a new picture of the world for every backdrop using this source.
    void RenderFreshBlur() { ++generation_; }
    uint32_t Generation() const { return generation_; }
    // The source of the running game (the first active one), or null.
    static BlurredBackdropSource* Current();

private:
    uint32_t generation_ = 1;
};

class BlurredBackdrop : public Graphic {
public:
    float dim = 0.5f;    // 0 keeps the picture's brightness, 1 is black
    int downscale = 4;   // the blur works on a picture this many times smaller
    int blurRadius = 2;  // in downscaled pixels

    void AppendDraw(DrawList& list, float groupAlpha) override;
};

}  // namespace engine
