/*
 * Keeps the screen's size, dpi and optional safe area in one record shared by all callers; a
 * change sends no notice, so readers see it when they next ask.
 */
#include "engine/ui/Screen.h"

#include <algorithm>

namespace engine {

namespace {
struct ScreenState {
    int width = 540;
    int height = 960;
    float dpi = 160;
    bool hasSafeArea = false;
    Rect safeArea;
};
ScreenState g_screen;
}  // namespace

int Screen::Width() { return g_screen.width; }
int Screen::Height() { return g_screen.height; }
float Screen::Dpi() { return g_screen.dpi; }

Rect Screen::SafeArea() {
    if (g_screen.hasSafeArea) return g_screen.safeArea;
    return {0, 0, static_cast<float>(g_screen.width), static_cast<float>(g_screen.height)};
}

void Screen::SetSize(int width, int height) {
    g_screen.width = std::max(1, width);
    g_screen.height = std::max(1, height);
}

// Zero, negative and NaN values fail the comparison and give 160.
void Screen::SetDpi(float dpi) { g_screen.dpi = dpi > 0 ? dpi : 160; }

void Screen::SetSafeArea(const Rect& area) {
    g_screen.safeArea = area;
    // From here on SetSize leaves the safe area alone, until Reset.
    g_screen.hasSafeArea = true;
}

void Screen::Reset() { g_screen = ScreenState{}; }

}  // namespace engine
