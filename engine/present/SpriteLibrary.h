#pragma once
// SpriteLibrary: the images the game draws, by name, kept in memory as Images so layout code
// (preserve aspect, sizes) works in headless runs where nothing draws. Renderers upload each
// sprite to the graphics device the first time they draw it and again when it changes.
// Files are BMP (read through SDL); other sprites are generated in code and registered as
// images. A missing or unreadable file logs a warning naming it and yields an invalid id,
// which draws as a placeholder.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/present/Image.h"

namespace engine {

struct SpriteId {
    uint32_t index = 0;  // 0 is never a sprite
    uint32_t generation = 0;
    constexpr bool IsValid() const { return index != 0; }
    constexpr bool operator==(const SpriteId&) const = default;
};

class SpriteLibrary {
public:
    // Loads a BMP file; the sprite's name is the path. Loading a path again returns the same id.
    SpriteId Load(const std::string& path);
    // Loads every BMP file of a folder (not its subfolders), each named after its file without
    // the extension ("data/sprites/Coin.bmp" is "Coin"), replacing a sprite of that name. Returns
    // how many were loaded; a missing folder loads none and says nothing.
    int LoadFolder(const std::string& folder);
    // Registers (or replaces, keeping the id) the sprite with this name.
    SpriteId Create(const std::string& name, Image image);
    // The sprite with this name, or an invalid id.
    SpriteId Find(const std::string& name) const;
    // Frees the sprite; its id stops resolving.
    void Destroy(SpriteId sprite);

    bool IsValid(SpriteId sprite) const { return Slot(sprite) != nullptr; }
    // The sprite's pixels; null for an invalid id.
    const Image* GetImage(SpriteId sprite) const;
    // Width and height in pixels; zero for an invalid id.
    Vector2 Size(SpriteId sprite) const;
    // Grows each time the sprite's image is replaced, so renderers know to upload it again.
    uint32_t Version(SpriteId sprite) const;

private:
    struct Entry {
        uint32_t generation = 0;
        uint32_t version = 0;
        bool live = false;
        std::string name;
        Image image;
    };
    const Entry* Slot(SpriteId id) const;

    std::vector<Entry> entries_ = std::vector<Entry>(1);  // slot 0 unused
};

}  // namespace engine
