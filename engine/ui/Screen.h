#pragma once
// Screen: the size of the game's screen in pixels, its dpi and the safe area (the part not
// covered by a notch or rounded corners), as the UI lays itself out against it. The window sets
// it when it opens or resizes; headless runs and tests set it directly. Until something sets it
// the screen is a 540 x 960 portrait phone at 160 dpi with the whole screen safe.

#include "engine/present/DrawList.h"

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    // The safe area in pixels, origin bottom-left; the whole screen unless set.
    static Rect SafeArea();

    // Sets the size in pixels (values below 1 become 1); a safe area that was never set follows.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(const Rect& area);
    // Back to the 540 x 960, 160 dpi default (tests).
    static void Reset();
};

}  // namespace engine
