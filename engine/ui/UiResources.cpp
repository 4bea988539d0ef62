/*
 * Hands the interface one font library and one sprite library: the one set from outside, or else a
 * fallback built at the first call that needs it.
 */
#include "engine/ui/UiResources.h"

#include <memory>

#include "engine/present/FontLibrary.h"
#include "engine/present/SpriteLibrary.h"

namespace engine {

namespace {
FontLibrary* g_fonts = nullptr;
SpriteLibrary* g_sprites = nullptr;
}  // namespace

FontLibrary& UiResources::Fonts() {
    if (g_fonts) return *g_fonts;
    static FontLibrary own;
    return own;
}

SpriteLibrary& UiResources::Sprites() {
    if (g_sprites) return *g_sprites;
    static SpriteLibrary own;
    return own;
}

// The pointer is kept without ownership, so the library must outlive its use here; null brings the
// fallback back.
void UiResources::SetFonts(FontLibrary* fonts) { g_fonts = fonts; }
void UiResources::SetSprites(SpriteLibrary* sprites) { g_sprites = sprites; }

}  // namespace engine
