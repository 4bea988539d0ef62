#pragma once
// UiResources: the font and sprite libraries the interface measures and draws with. The
// presenter installs its own at start-up; until then (headless runs, tests) the UI uses a font
// library and an empty sprite library of its own, made on first use, so text measures the same
// with or without a window. Not owned when installed: the installer keeps them alive.

namespace engine {

class FontLibrary;
class SpriteLibrary;

class UiResources {
public:
    static FontLibrary& Fonts();
    static SpriteLibrary& Sprites();
    // Installs the presenter's libraries (null goes back to the UI's own).
    static void SetFonts(FontLibrary* fonts);
    static void SetSprites(SpriteLibrary* sprites);
};

}  // namespace engine
